/* State registrations: the first two bytes are the state, the rest the registration; every
 * state is also tried with the same registration. */
#include "insce.h"

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

static const char *const states[] = {"AC", "AL", "AP", "AM", "BA", "CE", "DF", "ES", "GO",
                                     "MA", "MT", "MS", "MG", "PA", "PB", "PR", "PE", "PI",
                                     "RJ", "RN", "RS", "RO", "RR", "SC", "SP", "SE", "TO"};

int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    char uf[3] = {0, 0, 0};
    if (size >= 2)
        memcpy(uf, data, 2);
    const size_t n = size >= 2 ? size - 2 : 0;
    char *ie = malloc(n + 1);
    if (!ie)
        return 0;
    memcpy(ie, data + (size - n), n);
    ie[n] = 0;
    /* The answer is 0 or 1, never anything else. */
    if (ConsisteInscricaoEstadual(ie, uf) >> 1)
        abort();
    for (size_t i = 0; i < sizeof states / sizeof *states; ++i)
        if (ConsisteInscricaoEstadual(ie, states[i]) >> 1)
            abort();
    ConsisteInscricaoEstadual(NULL, uf);
    ConsisteInscricaoEstadual(ie, NULL);
    free(ie);
    return 0;
}
