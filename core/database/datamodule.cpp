#include "core/database/datamodule.h"

#include "core/database/db.h"
#include "core/database/listquery.h"
#include "core/schema/schema.h"
#include "platform/system/application.h"
#include "platform/system/messages.h"
#include "platform/system/seams.h"

TF_DataModule *F_DataModule = nullptr;

TF_DataModule::TF_DataModule(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("F_DataModule"));
    F_DataModule = this;
    JxcApplication::setErrorHandler(&TF_DataModule::ApplicationEvents1Exception);
    // Flags read "True"/"False" on every connection from the start.
    schema::registerFlagColumns();
}

TF_DataModule::~TF_DataModule()
{
    if (F_DataModule == this)
        F_DataModule = nullptr;
}

TF_DataModule *TF_DataModule::instance()
{
    if (!F_DataModule)
        new TF_DataModule();
    return F_DataModule;
}

ListQuery *TF_DataModule::query(const QString &name)
{
    auto it = m_queries.find(name);
    if (it != m_queries.end())
        return it.value();
    const QString conn = name == QLatin1String("QueryXtzt") ? db::ADOConnZT : db::ADOConn;
    auto *q = new ListQuery(name, conn, this);
    if (name == QLatin1String("QueryXtzt"))
        q->setSql(QStringLiteral("select * from jxc_xtzt order by id "));
    m_queries.insert(name, q);
    return q;
}

void TF_DataModule::DataModuleCreate() { db::connectDb(QStringLiteral("jxc.mdb")); }

void TF_DataModule::ApplicationEvents1Exception(const QString &message)
{
    // Causes the user can mend get their own words first: no right to read and write the
    // books, the server out of reach, a wrong settings file, damaged books. Their text names the file or
    // server as it is, so it is shown unchanged; so is a server's refusal, whose own words
    // follow the program's sentence in quotes (and tell nothing about the books' file).
    for (const char *honest : {"没有读写权限：", "无法连接数据库服务器", "数据库设置文件有误：", "数据库文件已损坏：",
                               "数据库操作失败："}) {
        if (message.startsWith(QString::fromUtf8(honest))) {
            msg::showPlain(msg::captionInfo, message);
            return;
        }
    }
    // Only ASCII letters are lowered; the Chinese text of a message stays as it is.
    QString lowered = message;
    for (QChar &c : lowered)
        if (c.unicode() < 128)
            c = c.toLower();
    if (lowered.contains(QLatin1String("jxc.mdb"))) {
        msg::showPlain(msg::captionInfo, QStringLiteral("数据库格式不可识别！\r\n\r\n系统将退出！"));
        seams::exitProgram(1);
    }
    msg::showPlain(msg::captionInfo, lowered);
}
