// Makes an import template for the folder 模板文件: an .xls file whose first row holds the
// column captions an importer reads. A caption written with a leading "!" is a required
// column: it is written in red, without the "!".
//   jxc_xlstemplate <out.xls> <caption> [<caption> ...]

#include "platform/spreadsheet/xlswriter.h"

#include <QCoreApplication>
#include <QStringList>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: jxc_xlstemplate <out.xls> <caption> [<caption> ...]\n");
        return 2;
    }
    QStringList captions;
    QSet<int> required;
    for (QString c : args.mid(1)) {
        if (c.startsWith(QLatin1Char('!'))) {
            required.insert(int(captions.size()));
            c.remove(0, 1);
        }
        captions << c;
    }
    QString error;
    if (!xlswriter::writeTemplate(args.first(), captions, &error, required)) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(args.first()), qPrintable(error));
        return 1;
    }
    return 0;
}
