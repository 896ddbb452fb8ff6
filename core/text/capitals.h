#pragma once
// Amounts in Chinese capital numerals (大写金额) for printed documents:
// "123456789.12" -> "壹亿贰仟叁佰肆拾伍万陆仟柒佰捌拾玖元壹角贰分".

#include <QString>

namespace capitals {

// "零" … "玖" for "0" … "9"; empty text for anything else (the point among them).
QString digitToCapital(QChar digit);
// The unit of the digit at position n counted from the right, the fen digit being 1:
// 分 角 (yuan digit: empty) 拾 佰 仟 万 拾 佰 仟 亿 … up to position 30; empty beyond.
QString posToCapitalUnit(int n);
// The amount text (digits, an optional ".", an optional leading "-") in capitals.
// Decimals beyond the fen are dropped, not rounded. Any other character gives empty text.
QString amountToCapital(const QString &amount);

} // namespace capitals
