#pragma once

// Links the postal-code windows of this folder into the seams the property detail form calls
// (CepServices): the web-service lookup TF_CEP and the postal-code register TF_CepCadastro.
// The module's load step calls it once.
void registerCepWindows();
