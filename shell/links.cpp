/*
 * Opens a web address through the desktop's opener, or names it in a message.
 */
#include "shell/links.h"

#include "platform/system/messages.h"
#include "platform/system/seams.h"

namespace links {

QString noBrowserText(const QString &url)
{
    return QStringLiteral("本机没有可以打开网页的程序，请在浏览器中访问：\r\n\r\n") + url;
}

void openWebAddress(const QString &url, QWidget *parent)
{
    // An empty address shows nothing.
    if (url.isEmpty() || seams::openWithShell(url))
        return;
    msg::showInfo(noBrowserText(url), parent);
}

} // namespace links
