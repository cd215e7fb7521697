#pragma once

#include <functional>

class QWidget;

// Where the windows that come with other parts of the register are linked in. The module's load
// step registers them (Module::load).
//
//   RegisterServices::setReportFormFactory([](QWidget *o) { return new TF_RPropriedadeRural(o); });
namespace RegisterServices {

// The property report's parameter window (F_RPropriedadeRural), owned by `owner` (the browse
// form), which shows it without waiting.
using ReportFormFactory = std::function<QWidget *(QWidget *owner)>;
void setReportFormFactory(ReportFormFactory factory);
// nullptr while no report form is registered.
QWidget *createReportForm(QWidget *owner);

} // namespace RegisterServices
