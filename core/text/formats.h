#pragma once
// Display formats of amounts and quantities for the session's decimal places. Windows
// call the setters when they are shown, passing amountDecimals to the Money setters and
// qtyDecimals to the Qty ones (core/session/session.h):
//     formats::setMoneyEditFormat(edtYfje, amountDecimals);
//     formats::setQtySummaryFormat(colSl, qtyDecimals);
// A decimals value outside 0 to 6 leaves a column's or footer's format alone and an
// edit's display format alone (an edit still gets its places and maximum length).
//
// The setters for grid columns and footers are templates, so any grid can plug in:
//   a column:  void setDisplayFormat(const QString &format);
//              optionally void setCurrencyEditor();  (the column then edits with a
//              currency edit, as a column with an amount or quantity format should)
//   a footer:  void setSummaryFormat(const QString &format);  (the column's first footer
//              summary)
// Pass the column itself (dereference a pointer).

#include <QString>

class CurrencyEdit;

namespace formats {

// The format lists by decimals; empty text outside 0 to 6.
QString yuanFormat(int decimals);                // "￥,0.00;-￥,0.00"
QString qtyFormat(int decimals);                 // "#0.00;-#.00"
QString amountFooterFormat(int decimals);        // "#.00;-#.00"
QString bandedAmountFooterFormat(int decimals);  // as the footer, "#0.000000;…" at 6

// An amount as the grids and currency edits show it ("￥1,234.50" at 2 decimals), for a
// figure a window shows in a label beside them.
QString moneyText(double value, int decimals);

// Currency edits: decimal places := decimals, maximum length := decimals + 13, display
// format from the yuan (quantity) list when there is one.
void setMoneyEditFormat(CurrencyEdit *edit, int decimals);
void setQtyEditFormat(CurrencyEdit *edit, int decimals);

template <class T>
concept FormatColumn = requires(T &c, const QString &f) { c.setDisplayFormat(f); };
template <class T>
concept SummaryTarget = requires(T &c, const QString &f) { c.setSummaryFormat(f); };

namespace detail {
template <FormatColumn C>
void applyColumnFormat(C &column, const QString &format)
{
    if (format.isEmpty())
        return;
    if constexpr (requires { column.setCurrencyEditor(); })
        column.setCurrencyEditor();
    column.setDisplayFormat(format);
}
template <SummaryTarget S>
void applySummaryFormat(S &summary, const QString &format)
{
    if (!format.isEmpty())
        summary.setSummaryFormat(format);
}
} // namespace detail

template <FormatColumn C>
void setMoneyColumnFormat(C &column, int decimals) { detail::applyColumnFormat(column, yuanFormat(decimals)); }
template <FormatColumn C>
void setQtyColumnFormat(C &column, int decimals) { detail::applyColumnFormat(column, qtyFormat(decimals)); }
template <FormatColumn C>
void setMoneyBandedColumnFormat(C &column, int decimals) { setMoneyColumnFormat(column, decimals); }
template <FormatColumn C>
void setQtyBandedColumnFormat(C &column, int decimals) { setQtyColumnFormat(column, decimals); }

template <SummaryTarget S>
void setMoneySummaryFormat(S &summary, int decimals)
{
    detail::applySummaryFormat(summary, amountFooterFormat(decimals));
}
template <SummaryTarget S>
void setQtySummaryFormat(S &summary, int decimals) { detail::applySummaryFormat(summary, qtyFormat(decimals)); }
template <SummaryTarget S>
void setMoneyBandedSummaryFormat(S &summary, int decimals)
{
    detail::applySummaryFormat(summary, bandedAmountFooterFormat(decimals));
}
template <SummaryTarget S>
void setQtyBandedSummaryFormat(S &summary, int decimals) { setQtySummaryFormat(summary, decimals); }

} // namespace formats
