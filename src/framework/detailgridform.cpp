#include "framework/detailgridform.h"

#include "framework/permissions.h"
#include "framework/speedbutton.h"
#include "framework/titlesort.h"
#include "framework/toolbar.h"
#include "platform/app/dialogs.h"
#include "platform/app/guard.h"
#include "platform/db/query.h"
#include "platform/error.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/enterkey.h"
#include "session/datamodule.h"
#include "session/ui_routines.h"

#include <QAction>
#include <QKeyEvent>
#include <QMenu>
#include <QScopeGuard>
#include <QShowEvent>
#include <QSqlQuery>
#include <QStyle>
#include <QVBoxLayout>
#include <typeinfo>

namespace {

// Menu items are the plain actions shown in a menu.
bool isMenuItem(const QObject *o)
{
    if (typeid(*o) != typeid(QAction))
        return false;
    const auto *a = static_cast<const QAction *>(o);
    const QList<QObject *> owners = a->associatedObjects();
    return std::any_of(owners.begin(), owners.end(),
                       [](QObject *w) { return qobject_cast<QMenu *>(w) != nullptr; });
}

// The window's own components, in creation order; other windows (dialogs a form owns) keep
// theirs. Popup menus are windows too, but belong to the form.
void ownedComponents(QObject *parent, QList<QObject *> &out)
{
    for (QObject *child : parent->children()) {
        if (child->isWidgetType()) {
            auto *w = static_cast<QWidget *>(child);
            if (w->isWindow() && !qobject_cast<QMenu *>(w))
                continue;
        }
        out << child;
        ownedComponents(child, out);
    }
}

} // namespace

DetailGridForm::DetailGridForm(const Variant &variant, QWidget *parent) : ModuleWindow(parent)
{
    buildLayout(variant);
    B_Novo->OnClick = [this] { B_NovoClick(B_Novo); };
    B_Grava->OnClick = [this] { B_GravaClick(B_Grava); };
    B_Sair->OnClick = [this] { B_SairClick(B_Sair); };
    onSignal(Novo1, &QAction::triggered, this, &DetailGridForm::Novo1Click);
    onSignal(Grava1, &QAction::triggered, this, &DetailGridForm::Grava1Click);
    onSignal(Sair1, &QAction::triggered, this, &DetailGridForm::Sair1Click);
}

void DetailGridForm::buildLayout(const Variant &variant)
{
    setObjectName(QStringLiteral("F_DetailGrid"));
    setResizable(variant.resizable);
    setCentred(true);
    setKeyPreview(true);

    m_mainLayout = new QVBoxLayout(this);
    m_mainLayout->setContentsMargins(0, 0, 0, 0);
    m_mainLayout->setSpacing(0);
    const ToolBarBand band = buildToolBarBand(this);
    Panel_ToolBar = band.Panel_ToolBar;
    Panel_TopToolBar = band.Panel_TopToolBar;
    ToolBar1 = band.ToolBar1;
    Bevel_Panel = band.Bevel_Panel;
    m_mainLayout->addWidget(Panel_ToolBar, 0, Qt::AlignTop);

    QStyle *st = style();
    Template_Separator1 = ToolBar1->addSpacer(QStringLiteral("Template_Separator1"), 5);
    B_Novo = ToolBar1->addButton(QStringLiteral("B_Novo"), {}, {},
                                 st->standardIcon(QStyle::SP_FileIcon));
    B_Grava = ToolBar1->addButton(QStringLiteral("B_Grava"), {}, {},
                                  st->standardIcon(QStyle::SP_DialogSaveButton));
    Template_Separator2 = ToolBar1->addDivider(QStringLiteral("Template_Separator2"));
    B_Sair = ToolBar1->addButton(QStringLiteral("B_Sair"), {}, {},
                                 st->standardIcon(QStyle::SP_DialogCloseButton));

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Novo1 = addMenuItem(PopupMenu1, "Novo1", {}, {QKeySequence(Qt::Key_Insert)});
    Grava1 = addMenuItem(PopupMenu1, "Grava1", {}, {QKeySequence(Qt::CTRL | Qt::Key_S)});
    N1 = addMenuSeparator(PopupMenu1, "N1");
    Sair1 = addMenuItem(PopupMenu1, "Sair1", {}, {QKeySequence(Qt::Key_Escape)});
    setPopupMenu(PopupMenu1);

    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    Adiciona1 = addMenuItem(PopupMenu2, "Adiciona1", {}, {QKeySequence(Qt::Key_Insert)});
    Modifica1 = addMenuItem(PopupMenu2, "Modifica1", {}, {variant.modificaShortcut});
    Exclui1 = addMenuItem(PopupMenu2, "Exclui1", {}, {QKeySequence(Qt::CTRL | Qt::Key_Delete)});
    DetailGridForm::retranslate();
}

void DetailGridForm::retranslate()
{
    B_Novo->setCaption(tr("&Novo"));
    Novo1->setText(tr("&Novo"));
    B_Grava->setCaption(tr("&Grava"));
    Grava1->setText(tr("&Grava"));
    B_Sair->setCaption(tr("&Sair"));
    Sair1->setText(tr("&Sair"));
    Adiciona1->setText(tr("&Adiciona"));
    Modifica1->setText(tr("&Modifica"));
    Exclui1->setText(tr("&Exclui"));
}

void DetailGridForm::usePopupMenu(QWidget *control, QMenu *menu)
{
    setControlMenu(control, menu);
    for (QAction *a : menu->actions())
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    control->addActions(menu->actions());
    control->installEventFilter(this);
    m_controlMenus.append({control, menu});
}

bool DetailGridForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) {
        for (const auto &[control, menu] : std::as_const(m_controlMenus)) {
            if (control != watched || !menu)
                continue;
            auto *key = static_cast<QKeyEvent *>(event);
            const QKeySequence typed(key->keyCombination());
            for (QAction *a : menu->actions()) {
                if (a->shortcut().isEmpty() || a->shortcut() != typed || !a->isEnabled())
                    continue;
                // Claim the key from the window's shortcuts, then run the item on the press.
                event->accept();
                if (event->type() == QEvent::KeyPress)
                    a->trigger();
                return true;
            }
        }
    }
    return ModuleWindow::eventFilter(watched, event);
}

void DetailGridForm::readPermissions()
{
    const PermissionFlags flags =
        readPermissionFlags(DataModule_Library || !MainTable ? nullptr : MainTable->database());
    NO_Insert = flags.NO_Insert;
    NO_Update = flags.NO_Update;
    NO_Delete = flags.NO_Delete;
}

Query *DetailGridForm::requireMainTable() const
{
    if (!MainTable)
        throw Error(QStringLiteral("%1: nenhum conjunto de dados em edição").arg(objectName()));
    return MainTable;
}

void DetailGridForm::restoreSavedObjects()
{
    for (int i = 0; i < SavedObjectsCount && i < int(SavedObjects.size()); ++i) {
        TSavedObject &e = SavedObjects[i];
        if (i == 0) {
            OnShow = e.OnShow;
            continue;
        }
        if (!e.SavedObject)
            continue;
        if (e.SavedClass == QLatin1String("SpeedButton"))
            static_cast<SpeedButton *>(e.SavedObject.data())->setEnabled(e.Enabled);
        else if (e.SavedClass == QLatin1String("QAction"))
            static_cast<QAction *>(e.SavedObject.data())->setEnabled(e.Enabled);
        else if (e.SavedClass == QLatin1String("DbGrid"))
            static_cast<DbGrid *>(e.SavedObject.data())->setReadOnly(e.ReadOnly);
    }
}

void DetailGridForm::NovoRegistro(Query *MTable)
{
    MainTable = MTable;
    readPermissions();
    restoreSavedObjects();
    SavedObjects.clear();
    SavedObjectsCount = 0;
    SaveObjectsNow = false;
    Novo();
    runModal();
}

void DetailGridForm::AlteraRegistro(Query *MTable)
{
    MainTable = MTable;
    readPermissions();
    if (!OnShow && SavedObjectsCount > 0)
        OnShow = SavedObjects[0].OnShow;
    SaveObjectsNow = NO_Update;
    Altera();
    runModal();
}

void DetailGridForm::runModal()
{
    // An unsaved row is dropped once the window has closed.
    const auto drop = qScopeGuard([this] {
        if (MainTable && MainTable->isEditing())
            MainTable->cancel();
    });
    showModal();
}

void DetailGridForm::showEvent(QShowEvent *event)
{
    ModuleWindow::showEvent(event);
    // Activation may come late or not at all (another window keeps it); the commands must be
    // locked before the user can reach them, also when the show handler failed.
    if (!event->spontaneous() && SaveObjectsNow)
        guarded([this] { enterViewOnly(); });
}

void DetailGridForm::FormActivate(QObject *)
{
    if (SaveObjectsNow)
        enterViewOnly();
}

void DetailGridForm::enterViewOnly()
{
    // Opened view-only again before a new record restored the table: the states kept the first
    // time are the ones to give back, not the disabled ones of now.
    if (SavedObjectsCount == 0)
        SavedObjects.assign(1, TSavedObject{});
    if (OnShow)
        SavedObjects[0].OnShow = OnShow;
    OnShow = nullptr;
    SavedObjectsCount = int(SavedObjects.size());

    const auto kept = [this](QObject *o) {
        return std::any_of(SavedObjects.begin() + 1, SavedObjects.end(),
                           [o](const TSavedObject &e) { return e.SavedObject == o; });
    };
    QList<QObject *> components;
    ownedComponents(this, components);
    for (QObject *o : std::as_const(components)) {
        const std::type_info &type = typeid(*o);
        TSavedObject e;
        e.SavedObject = o;
        if (type == typeid(SpeedButton) && o != B_Sair) {
            auto *b = static_cast<SpeedButton *>(o);
            e.SavedClass = QStringLiteral("SpeedButton");
            e.Enabled = b->isEnabled();
            if (!kept(o))
                SavedObjects.push_back(e);
            b->setEnabled(false);
        } else if (o != Sair1 && isMenuItem(o)) {
            auto *a = static_cast<QAction *>(o);
            e.SavedClass = QStringLiteral("QAction");
            e.Enabled = a->isEnabled();
            if (!kept(o))
                SavedObjects.push_back(e);
            a->setEnabled(false);
        } else if (type == typeid(DbGrid)) {
            auto *g = static_cast<DbGrid *>(o);
            e.SavedClass = QStringLiteral("DbGrid");
            e.ReadOnly = g->isReadOnly();
            if (!kept(o))
                SavedObjects.push_back(e);
            g->setReadOnly(true);
        }
    }
    SavedObjectsCount = int(SavedObjects.size());
    SaveObjectsNow = false;
}

void DetailGridForm::Novo()
{
    requireMainTable()->insert();
}

void DetailGridForm::Altera()
{
    requireMainTable()->edit();
}

Database *DetailGridForm::requireDatabase(Query *table)
{
    if (!table->database())
        throw Error(QStringLiteral("%1: sem banco de dados").arg(table->objectName()));
    return table->database();
}

void DetailGridForm::Grava()
{
    // A failure leaves the change pending and the row in edit, to be corrected and saved again.
    writeMainTable(OnFailure::KeepEditing, false);
}

void DetailGridForm::deleteCurrentRow()
{
    // A failure brings the row back, as stored, and it stays the current one.
    writeMainTable(OnFailure::CancelAndReread, true);
}

void DetailGridForm::writeMainTable(OnFailure recovery, bool deleting)
{
    Query *table = requireMainTable();
    requireDatabase(table);
    ChangeScope change(*table, recovery);
    deleting ? table->deleteRecord() : table->post();
    change.commit([this, deleting] {
        if (OnCommit)
            OnCommit(deleting);
    });
}

void DetailGridForm::Cancela()
{
    requireMainTable()->cancelUpdates();
}

void DetailGridForm::askToSave(const QString &question, CloseAction &Action)
{
    Query *table = MainTable;
    if (!table->cachedUpdates() || !(table->updatesPending() || RegistroAlterado(table)))
        return;
    switch (Dialogs::confirm(question, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel)) {
    case QMessageBox::Yes:
        Grava(); // a failure keeps the window open and reaches the user
        break;
    case QMessageBox::No:
        Cancela();
        break;
    default:
        Action = CloseAction::None;
        break;
    }
}

bool DetailGridForm::canFocus(const QWidget *control)
{
    return control && control->isVisible() && control->isEnabled() &&
           control->focusPolicy() != Qt::NoFocus;
}

void DetailGridForm::finishFocusedField(bool onlyEdits)
{
    QPointer<QWidget> control = focusedControl();
    if (!control || (onlyEdits && !qobject_cast<DbEdit *>(control)))
        return;
    DbControl *dataAware = dynamic_cast<DbControl *>(control.data());
    DbControl::Handler onExit;
    if (dataAware)
        std::swap(onExit, dataAware->OnExit);
    const auto restore = qScopeGuard([&] {
        if (!control)
            return;
        if (dataAware)
            dataAware->OnExit = onExit;
        if (canFocus(control))
            control->setFocus(Qt::OtherFocusReason);
    });
    if (dataAware)
        dataAware->updateRecord(); // a refused value stops here, with the focus kept
    removeFocus();
    if (onExit)
        onExit(control);
}

void DetailGridForm::CliqueTitulo(DbGrid *Grid, int Column)
{
    titlesort::sortGrid(Grid, Column);
}

void DetailGridForm::FormKeyPress(QObject *, QChar &Key)
{
    ui::enterKeyPress(this, Key);
}

void DetailGridForm::B_SairClick(QObject *)
{
    close();
}

void DetailGridForm::Novo1Click(QObject *)
{
    B_Novo->runClick();
}

void DetailGridForm::Grava1Click(QObject *)
{
    B_Grava->runClick();
}

void DetailGridForm::Sair1Click(QObject *)
{
    B_Sair->runClick();
}
