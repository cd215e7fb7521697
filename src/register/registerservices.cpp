/*
 * Keeps the report window's factory in a function-local static, built on first use, so registering
 * it does not depend on static initialisation order.
 */
#include "register/registerservices.h"

namespace {
RegisterServices::ReportFormFactory &reportFormFactory()
{
    static RegisterServices::ReportFormFactory f;
    return f;
}
} // namespace

namespace RegisterServices {

void setReportFormFactory(ReportFormFactory factory)
{
    reportFormFactory() = std::move(factory);
}

QWidget *createReportForm(QWidget *owner)
{
    return reportFormFactory() ? reportFormFactory()(owner) : nullptr;
}

} // namespace RegisterServices
