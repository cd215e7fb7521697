#pragma once

#include <memory>

class CepLookup;
class QWidget;

// The web-service lookup window TF_CEP as the detail form's postal-code lookup, owned by
// `owner`.
std::unique_ptr<CepLookup> makeWebCepLookup(QWidget *owner);
