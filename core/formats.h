#pragma once
// Display formats of amounts and quantities for the session's decimal places
// (amountDecimals, qtyDecimals in core/decimals.h). Windows call the setters when they are
// shown; a decimals value outside 0 to 6 leaves a column's or footer's format alone and
// an edit's display format alone (an edit still gets its places and maximum length).
//
// The setters for grid columns and footers are templates, so any grid can plug in:
//   a column:  void setDisplayFormat(const QString &format);
//              optionally void setCurrencyEditor();  (the column then edits with a
//              currency edit, as a column with an amount or quantity format should)
//   a footer:  void setSummaryFormat(const QString &format);  (the column's first footer
//              summary)
// Pass the column itself (dereference a pointer).

#include "core/decimals.h"

#include <QString>

class CurrencyEdit;

namespace formats {

// The format lists by decimals; empty text outside 0 to 6.
QString yuanFormat(int decimals);                // "￥,0.00;-￥,0.00"
QString qtyFormat(int decimals);                 // "#0.00;-#.00"
QString amountFooterFormat(int decimals);        // "#.00;-#.00"
QString bandedAmountFooterFormat(int decimals);  // as the footer, "#0.000000;…" at 6

// Currency edits: decimal places := decimals, maximum length := decimals + 13, display
// format from the yuan (quantity) list when there is one.
void setMoneyEditFormat(CurrencyEdit *edit);
void setQtyEditFormat(CurrencyEdit *edit);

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
void setMoneyColumnFormat(C &column) { detail::applyColumnFormat(column, yuanFormat(amountDecimals)); }
template <FormatColumn C>
void setQtyColumnFormat(C &column) { detail::applyColumnFormat(column, qtyFormat(qtyDecimals)); }
template <FormatColumn C>
void setMoneyBandedColumnFormat(C &column) { setMoneyColumnFormat(column); }
template <FormatColumn C>
void setQtyBandedColumnFormat(C &column) { setQtyColumnFormat(column); }

template <SummaryTarget S>
void setMoneySummaryFormat(S &summary)
{
    detail::applySummaryFormat(summary, amountFooterFormat(amountDecimals));
}
template <SummaryTarget S>
void setQtySummaryFormat(S &summary) { detail::applySummaryFormat(summary, qtyFormat(qtyDecimals)); }
template <SummaryTarget S>
void setMoneyBandedSummaryFormat(S &summary)
{
    detail::applySummaryFormat(summary, bandedAmountFooterFormat(amountDecimals));
}
template <SummaryTarget S>
void setQtyBandedSummaryFormat(S &summary) { setQtySummaryFormat(summary); }

} // namespace formats
