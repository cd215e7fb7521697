#pragma once

#include "registerfixture.h"

#include "framework/moduleservices.h"
#include "framework/pesquisaglobal5.h"
#include "framework/speedbutton.h"
#include "platform/app/settings.h"
#include "platform/db/query.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/gridview.h"
#include "register/propriedaderural.h"
#include "register/propriedaderuraldetalhe.h"
#include "session/datamodule.h"

#include <QAction>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTableView>
#include <optional>

// The detail window of a property driven as a buyer does, on a fresh copy of the demo database
// for each test: what the tests of its parts (the window itself, its checks and distances, its
// postal codes, its monitoring page) share.
class DetailTest : public WindowTest
{
protected:
    void initTest() override { f.setUp(); }
    void cleanupTest() override { f.tearDown(); }

    void useLocalPostalCodes() { f.sql("update koval.config_koval set utiliza_webservice_cep = 0"); }
    TF_PropriedadeRuralDetalhe *detail() const { return f.browse()->F_PropriedadeRuralDetalhe; }

    RegisterFixture f;
};
