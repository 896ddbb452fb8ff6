#pragma once
// The windows on the statistics frame, each a row of stock/ledgerstats.cpp.

#include "stock/statswindow.h"

#include <QDateEdit>

// 入库统计表: purchase receipts and production receipts.
class TF_Rktj : public StatsWindow
{
    Q_OBJECT
public:
    explicit TF_Rktj(QWidget *parent = nullptr) : StatsWindow(QStringLiteral("TF_Rktj"), parent) {}
};

// 退货统计表: purchase returns and defective reworks.
class TF_Rkthtj : public StatsWindow
{
    Q_OBJECT
public:
    explicit TF_Rkthtj(QWidget *parent = nullptr) : StatsWindow(QStringLiteral("TF_Rkthtj"), parent) {}
};

// 出库统计表: sales and department issues.
class TF_Cktj : public StatsWindow
{
    Q_OBJECT
public:
    explicit TF_Cktj(QWidget *parent = nullptr) : StatsWindow(QStringLiteral("TF_Cktj"), parent) {}
};

// 退库统计表: customer returns and department returns.
class TF_Cktktj : public StatsWindow
{
    Q_OBJECT
public:
    explicit TF_Cktktj(QWidget *parent = nullptr) : StatsWindow(QStringLiteral("TF_Cktktj"), parent) {}
};

// 收货对帐单: a supplier's receipts and returns, or a department's production receipts
// and reworks.
class TF_Shdzd : public StatsWindow
{
    Q_OBJECT
public:
    explicit TF_Shdzd(QWidget *parent = nullptr) : StatsWindow(QStringLiteral("TF_Shdzd"), parent) {}
};

// 发货对帐单: a customer's sales and returns, or a department's issues and returns.
class TF_Fhdzd : public StatsWindow
{
    Q_OBJECT
public:
    explicit TF_Fhdzd(QWidget *parent = nullptr) : StatsWindow(QStringLiteral("TF_Fhdzd"), parent) {}
};

// 销售毛利统计表: the cost, sales and gross profit the sale and customer-return postings
// stored, line by line or per goods and customer, narrowed to a customer and a class.
class TF_Xsmltj : public StatsWindow
{
    Q_OBJECT
public:
    explicit TF_Xsmltj(QWidget *parent = nullptr) : StatsWindow(QStringLiteral("TF_Xsmltj"), parent) {}

protected:
    ledgerstats::Sql statement(const QString &key, const QString &partyCode) const override
    {
        return ledgerstats::marginDetailSql(tdate1()->date(), tdate2()->date(), key, partyCode, classCode());
    }
    ledgerstats::Sql summaryStatement(const QString &key, const QString &partyCode) const override
    {
        return ledgerstats::marginSummarySql(tdate1()->date(), tdate2()->date(), key, partyCode, classCode());
    }
};

// 发货成本统计: sales, customer returns, department issues and returns with the stored
// costs, line by line or per goods and party name.
class TF_Fhcb : public StatsWindow
{
    Q_OBJECT
public:
    explicit TF_Fhcb(QWidget *parent = nullptr) : StatsWindow(QStringLiteral("TF_Fhcb"), parent) {}

protected:
    // The summary takes no goods key.
    ledgerstats::Sql summaryStatement(const QString &, const QString &partyCode) const override
    {
        return ledgerstats::shipmentSummarySql(config(), tdate1()->date(), tdate2()->date(), partyCode);
    }
};
