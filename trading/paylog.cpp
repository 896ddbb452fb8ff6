/*
 * Builds the parameterised search over the payment log jxc_wxfk, deletes single rows from it, and
 * holds the HTML layout its list is printed with. searchSql appends each condition's text and its
 * parameters in the same order, so each ? meets its value. Each condition ends with a space, so
 * the next fragment and the final order by stay apart.
 */
#include "trading/paylog.h"

#include "core/database/db.h"
#include "core/database/dialect.h"
#include "platform/widgets/period.h"

namespace paylog {

Sql searchSql(const QDate &from, const QDate &to, const QString &key, Wallet wallet)
{
    Sql s;
    // The two fee columns are divided by 100 into xsje and thje.
    s.text = QStringLiteral("select *,total_fee/100 as xsje,refund_fee/100 as thje from jxc_wxfk "
                            "where wx_time>=? and wx_time<=? ");
    // These two values fill the two ? of the period condition, in that order.
    s.params << period::startValue(from) << period::endValue(to);
    // An empty key adds no condition, so every row of the period is listed.
    if (!key.isEmpty()) {
        // Operator names are stored through safeText2: the key is looked for in each form.
        s.text += QStringLiteral(" and ") +
                  dialect::containsAny({QStringLiteral("gl_djh"), QStringLiteral("a_name")}, key, &s.params) +
                  QLatin1Char(' ');
    }
    // WeChat takes rows whose trade_type matches %weixin% and also rows with a null or empty
    // trade_type. Alipay takes only %alipay%, and All adds no condition.
    if (wallet == Wallet::WeChat) {
        s.text += QStringLiteral(" and (") + dialect::likeCi(QStringLiteral("trade_type")) +
                  QStringLiteral(" or coalesce(trade_type,'')='') ");
        s.params << QStringLiteral("%weixin%");
    } else if (wallet == Wallet::Alipay) {
        s.text += QStringLiteral(" and ") + dialect::likeCi(QStringLiteral("trade_type")) + QLatin1Char(' ');
        s.params << QStringLiteral("%alipay%");
    }
    // Newest rows come first by id.
    s.text += QStringLiteral("order by id desc");
    return s;
}

// Deletes only the row with the given id.
void deleteRow(qint64 id) { db::runSql(QStringLiteral("delete from jxc_wxfk where id=?"), {id}); }

QString printLayout()
{
    // The bracketed names are filled in at print time: the period, the print date and time, each
    // row's fields, and the sum of xsje in #,0.00 form. The page header and footer divs carry the
    // title and the page count.
    return QStringLiteral(R"(<html>
<head>
  <meta name="page" content="A4"/>
  <meta name="orientation" content="landscape"/>
  <meta name="margins" content="10 10 10 10"/>
  <style>
    body { font-size: 9pt; }
    p.title { font-size: 15pt; font-weight: bold; margin-bottom: 2px; }
    table.lines { border: 1px solid #000000; margin-top: 4px; }
    table.lines th { background-color: #e8e8e8; padding: 2px; font-weight: bold; }
    table.lines td { padding: 2px 3px; }
  </style>
</head>
<body>
  <div class="page-header">
    <p class="title" align="center">微信支付宝付款信息表</p>
    <table width="100%" cellspacing="0" cellpadding="0">
      <tr>
        <td>查询日期：[date1] 至 [date2]</td>
        <td align="right">打印日期：[Date] [Time]</td>
      </tr>
    </table>
  </div>

  <table class="lines" width="100%" border="1" cellspacing="0" cellpadding="2" style="border-style: solid; border-color: #000000">
    <thead>
      <tr>
        <th width="14%">单据号</th>
        <th width="10%">发生金额</th>
        <th width="18%">授权码</th>
        <th width="12%">交易类型</th>
        <th width="20%">机器订单号</th>
        <th width="16%">发生时间</th>
        <th width="10%">操作员</th>
      </tr>
    </thead>
    <tr band="frxDBDataset1">
      <td>[gl_djh]</td>
      <td align="right">[xsje|#,0.00;-#,0.00]</td>
      <td>[auth_code]</td>
      <td>[trade_type]</td>
      <td>[transaction_id]</td>
      <td>[wx_time]</td>
      <td>[a_name]</td>
    </tr>
    <tr>
      <td><b>金额合计：</b></td>
      <td align="right"><b>[SUM(xsje)|#,0.00;-#,0.00]</b></td>
      <td colspan="5">&nbsp;</td>
    </tr>
  </table>

  <div class="page-footer">
    <p align="center">第 [Page] 页 / 共 [TotalPages] 页</p>
  </div>
</body>
</html>
)");
}

} // namespace paylog
