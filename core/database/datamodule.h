#pragma once
// The data module: the business, catalogue and spreadsheet connections (see db.h), the
// named list queries the windows bind their grids to, and the application-wide handler
// of errors that no code caught.

#include <QHash>
#include <QObject>
#include <QString>

class ListQuery;

class TF_DataModule : public QObject
{
    Q_OBJECT
public:
    explicit TF_DataModule(QObject *parent = nullptr);
    ~TF_DataModule() override;

    static TF_DataModule *instance();

    // The list query of that name, made on first use. QueryXtzt lists the catalogue.
    ListQuery *query(const QString &name);

    // Start-up: opens the default business database data/jxc.mdb.
    void DataModuleCreate();

    // The handler of every error that escaped. A cause the user can mend (no right to read
    // and write, server out of reach, wrong settings file) is shown as it is; otherwise the
    // ASCII letters are lower-cased, a message that names jxc.mdb ends the program after
    // the fatal notice, and any other is shown.
    static void ApplicationEvents1Exception(const QString &message);

private:
    QHash<QString, ListQuery *> m_queries;
};

extern TF_DataModule *F_DataModule;
