#ifndef INSCE_H
#define INSCE_H

#if defined(_WIN32)
#define INSCE_EXPORT __declspec(dllexport)
#else
#define INSCE_EXPORT __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Checks the state registration `ie` against the rules of the state `uf` (two letters, any
 * case). Both are 8-bit texts; ".", "-", "/" and blanks in `ie` are ignored. Returns 0 when the
 * registration is valid for that state, 1 otherwise (also for NULL, an unknown state or
 * "ISENTO", which the caller decides on). */
INSCE_EXPORT int ConsisteInscricaoEstadual(const char *ie, const char *uf);

#ifdef __cplusplus
}
#endif

#endif
