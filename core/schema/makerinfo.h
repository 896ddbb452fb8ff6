#pragma once
// The maker's constants: who made the program and how to reach them. The start-up sets
// its process-wide copies (paraCompany ...) from these; a new database seeds its company
// row with them.

#include <QString>

namespace makerinfo {

inline QString webUrl() { return QStringLiteral("https://jxc.example.org"); }
inline QString tel() { return QStringLiteral("400-000-0000"); }
inline QString company() { return QStringLiteral("蔚枫岚栖软件有限公司"); }
inline QString companyJc() { return QStringLiteral("岚栖软件"); }
inline QString brand() { return QStringLiteral("蔚枫"); }
inline QString version() { return QStringLiteral("2016V3"); }

} // namespace makerinfo
