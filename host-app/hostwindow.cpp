#include "hostwindow.h"

#include <QLabel>
#include <QMenuBar>
#include <QStatusBar>

HostWindow::HostWindow(QLibrary *module, const QString &statusText) : m_module(module)
{
    setObjectName(QStringLiteral("HostWindow"));
    setWindowTitle(QStringLiteral("KOVAL - Compra de Gado"));
    QMenu *cadastros = menuBar()->addMenu(QStringLiteral("&Cadastros"));
    QAction *register_ = cadastros->addAction(QStringLiteral("Propriedades Rurais"));
    register_->setObjectName(QStringLiteral("actionPropriedadesRurais"));
    connect(register_, &QAction::triggered, this, &HostWindow::openRegister);
    cadastros->addSeparator();
    QAction *quit = cadastros->addAction(QStringLiteral("Sair"));
    connect(quit, &QAction::triggered, this, &QWidget::close);
    auto *label = new QLabel(QStringLiteral("Use o menu Cadastros para abrir o cadastro de "
                                            "propriedades rurais."),
                             this);
    label->setAlignment(Qt::AlignCenter);
    setCentralWidget(label);
    statusBar()->showMessage(statusText);
    resize(900, 600);
}

HostWindow::~HostWindow()
{
    if (m_exit)
        m_exit();
}

bool HostWindow::resolve(QString *error)
{
    m_dbSync = reinterpret_cast<DBSyncFn>(m_module->resolve("DBSync"));
    m_open = reinterpret_cast<OpenFn>(m_module->resolve("Ex_F_PropriedadeRural"));
    m_exit = reinterpret_cast<ExitFn>(m_module->resolve("LibExit"));
    if (m_dbSync && m_open && m_exit)
        return true;
    *error = QStringLiteral("O módulo %1 não exporta DBSync, Ex_F_PropriedadeRural e LibExit.")
                 .arg(m_module->fileName());
    m_exit = nullptr;
    return false;
}

void HostWindow::sync(const QByteArray &connectionName)
{
    m_dbSync(nullptr, const_cast<char *>(connectionName.constData()), nullptr);
}

void HostWindow::openRegister()
{
    m_open(nullptr, 1);
}
