/*
 * Wires the production folder into program start. registerKinds adds four query rows to the
 * document frame. registerWindows does the same, then registers the kit-issue dialog and ten
 * window classes under their class-name strings.
 */
#include "production/production.h"

#include "docframe/kitissue.h"
#include "production/bmly.h"
#include "production/bmly_add.h"
#include "production/bmly_sele.h"
#include "production/bmlyquery.h"
#include "production/bmth.h"
#include "production/bmth_add.h"
#include "production/bmth_sele.h"
#include "production/bmthquery.h"
#include "production/deptquery.h"
#include "production/scrk.h"
#include "production/scrk_add.h"
#include "production/scrk_sele.h"
#include "production/sctk.h"
#include "shell/modules.h"

namespace production {

void registerKinds()
{
    using docframe::query::registerQueryKind;
    // SC and ST share the department query row. The second argument names the data sets their list
    // templates read: scrk and sctk.
    registerQueryKind(query::departmentQueryRow(QStringLiteral("SC"), QStringLiteral("scrk")));
    registerQueryKind(query::departmentQueryRow(QStringLiteral("ST"), QStringLiteral("sctk")));
    registerQueryKind(query::bmlyQueryRow());
    registerQueryKind(query::bmthQueryRow());
}

void registerWindows()
{
    registerKinds();
    kitissue::registerDialog();
    // These names must match the strings given to modules::exec, such as TF_Scrk_Add and
    // TF_Scrk_Sele in ProdDocWindow::dialogs.
    modules::registerClass<TF_Scrk>("TF_Scrk");
    modules::registerClass<TF_Sctk>("TF_Sctk");
    modules::registerClass<TF_Scrk_Add>("TF_Scrk_Add");
    modules::registerClass<TF_Scrk_Sele>("TF_Scrk_Sele");
    modules::registerClass<TF_Bmly>("TF_Bmly");
    modules::registerClass<TF_Bmth>("TF_Bmth");
    modules::registerClass<TF_Bmth_Add>("TF_Bmth_Add");
    modules::registerClass<TF_Bmth_Sele>("TF_Bmth_Sele");
    modules::registerClass<TF_Bmly_Add>("TF_Bmly_Add");
    modules::registerClass<TF_Bmly_Sele>("TF_Bmly_Sele");
}

} // namespace production
