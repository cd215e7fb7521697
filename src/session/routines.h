#pragma once

#include <QDateTime>
#include <QImage>
#include <QString>
#include <QVariant>
#include <optional>

// Shared routines of the module. Each runs its statements on DataModule_Library->Database1.

QString LeParametrosHost();
QDateTime DataHoraServidor();
double ProximoSequencial(const QString &sequence);
QVariant ValorConfig(const QString &column);
QVariant BuscaCampo(const QString &table, const QString &column, const QString &keyColumn,
                    const QString &condition, const QVariant &keyValue);
int EmpresaAtual();
QString UsuarioBanco();
QString NomeEmpresaPorCodigo(double codigoEmpresa);
std::optional<QImage> LogotipoEmpresa();
int EntidadeAtiva(double idEntidade);
int ValidaInscricaoEstadual(const QString &inscricao, const QString &uf);
QString SubstituiTexto(const QString &text, const QString &search, const QString &replacement);
QVariant EscolheValor(const QVariant &condition, const QVariant &whenTrue, const QVariant &whenFalse);

// The file name of the state-registration library that ValidaInscricaoEstadual loads
// (setting insce/library; the installed library by default).
QString stateRegistrationLibrary();
