// The postal-code service's answers: whatever arrives, reading it gives the addresses or an
// Error with a message, never a crash, a hang or memory without bound.
#include "platform/error.h"
#include "postalcode/isdmcep.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    try {
        const CepStructArray answer =
            ISDMCep::readAnswer(QByteArray::fromRawData(reinterpret_cast<const char *>(data),
                                                        qsizetype(size)));
        // What the lookup reads of each address.
        qsizetype chars = 0;
        for (const CepStruct &a : answer)
            chars += a.cep.size() + a.cod_munic.size() + a.endereco.size() + a.uf.size() +
                     a.nome_munic.size() + a.bairro.size();
        if (chars < 0)
            std::abort();
    } catch (const Error &e) {
        if (e.message().isEmpty()) // a refusal always says why
            std::abort();
    }
    return 0;
}
