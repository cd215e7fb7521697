#include "insce.h"

#include <stddef.h>

/* The longest registration of any state has 14 digits (Pernambuco's old form, Rondônia). */
enum { MaxDigits = 14 };

typedef struct
{
    int d[MaxDigits];
    int n;
    int rural; /* began with "P": São Paulo's rural producer form */
} Digits;

/* Keeps the digits of `ie`, skipping the punctuation people type. Fails on any other character,
 * on more digits than any state uses and on a number made only of zeros. */
static int readDigits(const char *ie, Digits *out)
{
    int nonZero = 0;
    out->n = 0;
    out->rural = 0;
    for (const unsigned char *p = (const unsigned char *)ie; *p; ++p) {
        const unsigned char c = *p;
        if (c >= '0' && c <= '9') {
            if (out->n == MaxDigits)
                return 0;
            out->d[out->n++] = c - '0';
            nonZero |= c != '0';
        } else if (c == '.' || c == '-' || c == '/' || c == ' ' || c == '\t') {
            continue;
        } else if ((c == 'P' || c == 'p') && out->n == 0 && !out->rural) {
            out->rural = 1;
        } else {
            return 0;
        }
    }
    return out->n > 0 && nonZero;
}

static int weightedSum(const int *d, const int *weights, int count)
{
    int sum = 0;
    for (int i = 0; i < count; ++i)
        sum += d[i] * weights[i];
    return sum;
}

/* Weights count+1 .. 2 from left to right, the most common scheme. */
static int descendingSum(const int *d, int count)
{
    int sum = 0;
    for (int i = 0; i < count; ++i)
        sum += d[i] * (count + 1 - i);
    return sum;
}

/* Modulus 11, "11 minus the remainder", 0 when that gives 10 or 11. */
static int mod11(int sum)
{
    const int r = sum % 11;
    return r < 2 ? 0 : 11 - r;
}

/* Modulus 11, "11 minus the remainder", dropping the tens (10 -> 0, 11 -> 1). */
static int mod11Units(int sum)
{
    const int dv = 11 - sum % 11;
    return dv >= 10 ? dv - 10 : dv;
}

/* Sum times ten, modulus 11, 10 -> 0. */
static int mod11Times10(int sum)
{
    const int r = sum * 10 % 11;
    return r == 10 ? 0 : r;
}

static int prefix(const Digits *x)
{
    return x->d[0] * 10 + x->d[1];
}

/* Eight digits and one check digit, weights 9..2, modulus 11. */
static int plainNine(const Digits *x)
{
    return x->n == 9 && mod11(descendingSum(x->d, 8)) == x->d[8];
}

/* Acre and the Distrito Federal: 13 digits, two check digits. */
static int twoDigitsOf13(const Digits *x)
{
    static const int w1[] = {4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
    static const int w2[] = {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
    return x->n == 13 && mod11(weightedSum(x->d, w1, 11)) == x->d[11] &&
           mod11(weightedSum(x->d, w2, 12)) == x->d[12];
}

static int checkAC(const Digits *x)
{
    return x->n == 13 && prefix(x) == 1 && twoDigitsOf13(x);
}

/* 24 + company type + serial; the type digit is not part of the check. */
static int checkAL(const Digits *x)
{
    return x->n == 9 && prefix(x) == 24 && mod11Times10(descendingSum(x->d, 8)) == x->d[8];
}

/* The number range decides the constant added to the sum and the digit that stands for 11. */
static int checkAP(const Digits *x)
{
    if (x->n != 9 || prefix(x) != 3)
        return 0;
    int number = 0;
    for (int i = 0; i < 8; ++i)
        number = number * 10 + x->d[i];
    int p = 0, d = 0;
    if (number <= 3017000) {
        p = 5;
    } else if (number <= 3019022) {
        p = 9;
        d = 1;
    }
    int dv = 11 - (p + descendingSum(x->d, 8)) % 11;
    if (dv == 10)
        dv = 0;
    else if (dv == 11)
        dv = d;
    return dv == x->d[8];
}

/* 8 or 9 digits. The last digit is computed first, then the one before it over the base and
 * that digit. The first digit (the second one for 9 digits) chooses modulus 10 or 11. */
static int baDigit(int sum, int modulus)
{
    const int r = sum % modulus;
    if (modulus == 10)
        return r == 0 ? 0 : 10 - r;
    return r < 2 ? 0 : 11 - r;
}

static int checkBA(const Digits *x)
{
    if (x->n != 8 && x->n != 9)
        return 0;
    const int base = x->n - 2;
    const int selector = x->d[x->n == 8 ? 0 : 1];
    const int modulus = (selector == 6 || selector == 7 || selector == 9) ? 11 : 10;

    const int last = baDigit(descendingSum(x->d, base), modulus);
    if (last != x->d[x->n - 1])
        return 0;
    int work[MaxDigits];
    for (int i = 0; i < base; ++i)
        work[i] = x->d[i];
    work[base] = last;
    return baDigit(descendingSum(work, base + 1), modulus) == x->d[x->n - 2];
}

/* 07 until 2020, 08 since the 07 series ran out. */
static int checkDF(const Digits *x)
{
    return x->n == 13 && (prefix(x) == 7 || prefix(x) == 8) && twoDigitsOf13(x);
}

static int checkGO(const Digits *x)
{
    if (x->n != 9)
        return 0;
    const int pre = prefix(x);
    if (pre != 10 && pre != 11 && pre != 15 && (pre < 20 || pre > 29))
        return 0;
    int number = 0;
    for (int i = 0; i < 8; ++i)
        number = number * 10 + x->d[i];
    /* Published exception: this one registration takes either digit. */
    if (number == 11094402)
        return x->d[8] == 0 || x->d[8] == 1;
    const int r = descendingSum(x->d, 8) % 11;
    int dv;
    if (r == 0)
        dv = 0;
    else if (r == 1)
        dv = (number >= 10103105 && number <= 10119997) ? 1 : 0;
    else
        dv = 11 - r;
    return dv == x->d[8];
}

static int checkMA(const Digits *x)
{
    return x->n == 9 && prefix(x) == 12 && plainNine(x);
}

/* 11 digits; shorter numbers stand for the same number with leading zeros. */
static int checkMT(const Digits *x)
{
    static const int w[] = {3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
    if (x->n < 9 || x->n > 11)
        return 0;
    int padded[11] = {0};
    for (int i = 0; i < x->n; ++i)
        padded[11 - x->n + i] = x->d[i];
    return mod11(weightedSum(padded, w, 10)) == padded[10];
}

static int checkMS(const Digits *x)
{
    return x->n == 9 && (prefix(x) == 28 || prefix(x) == 50) && plainNine(x);
}

/* Municipality (3), serial (6), establishment (2), two check digits. */
static int checkMG(const Digits *x)
{
    if (x->n != 13)
        return 0;
    /* First digit: a 0 goes in after the municipality, weights 1 and 2 alternate, the digits of
     * the products are added, and the check digit completes the next multiple of ten. */
    int spread[12];
    spread[0] = x->d[0];
    spread[1] = x->d[1];
    spread[2] = x->d[2];
    spread[3] = 0;
    for (int i = 3; i < 11; ++i)
        spread[i + 1] = x->d[i];
    int sum = 0;
    for (int i = 0; i < 12; ++i) {
        const int product = spread[i] * (i % 2 == 0 ? 1 : 2);
        sum += product / 10 + product % 10;
    }
    const int dv1 = (10 - sum % 10) % 10;
    if (dv1 != x->d[11])
        return 0;
    static const int w2[] = {3, 2, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2};
    return mod11(weightedSum(x->d, w2, 12)) == x->d[12];
}

/* 15, and 75 since the 15 series ran out (2024). */
static int checkPA(const Digits *x)
{
    return x->n == 9 && (prefix(x) == 15 || prefix(x) == 75) && plainNine(x);
}

static int checkPR(const Digits *x)
{
    static const int w1[] = {3, 2, 7, 6, 5, 4, 3, 2};
    static const int w2[] = {4, 3, 2, 7, 6, 5, 4, 3, 2};
    return x->n == 10 && mod11(weightedSum(x->d, w1, 8)) == x->d[8] &&
           mod11(weightedSum(x->d, w2, 9)) == x->d[9];
}

/* The e-Fisco form (9 digits, two check digits) and the older 14-digit form. */
static int checkPE(const Digits *x)
{
    if (x->n == 9)
        return mod11(descendingSum(x->d, 7)) == x->d[7] && plainNine(x);
    if (x->n == 14) {
        static const int w[] = {5, 4, 3, 2, 1, 9, 8, 7, 6, 5, 4, 3, 2};
        return mod11Units(weightedSum(x->d, w, 13)) == x->d[13];
    }
    return 0;
}

static int checkRJ(const Digits *x)
{
    static const int w[] = {2, 7, 6, 5, 4, 3, 2};
    return x->n == 8 && mod11(weightedSum(x->d, w, 7)) == x->d[7];
}

/* 9 digits (weights 9..2) or 10 digits (weights 10..2), always beginning with 20. */
static int checkRN(const Digits *x)
{
    if ((x->n != 9 && x->n != 10) || prefix(x) != 20)
        return 0;
    return mod11Times10(descendingSum(x->d, x->n - 1)) == x->d[x->n - 1];
}

static int checkRS(const Digits *x)
{
    static const int w[] = {2, 9, 8, 7, 6, 5, 4, 3, 2};
    return x->n == 10 && mod11(weightedSum(x->d, w, 9)) == x->d[9];
}

/* Before 2000: municipality (3) + serial (5) + digit, the municipality outside the sum.
 * Since then: 13 digits + check digit. */
static int checkRO(const Digits *x)
{
    if (x->n == 9) {
        static const int w[] = {6, 5, 4, 3, 2};
        return mod11Units(weightedSum(x->d + 3, w, 5)) == x->d[8];
    }
    if (x->n == 14) {
        static const int w[] = {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
        return mod11Units(weightedSum(x->d, w, 13)) == x->d[13];
    }
    return 0;
}

/* Weights 1..8, modulus 9. */
static int checkRR(const Digits *x)
{
    static const int w[] = {1, 2, 3, 4, 5, 6, 7, 8};
    return x->n == 9 && prefix(x) == 24 && weightedSum(x->d, w, 8) % 9 == x->d[8];
}

/* 12 digits with check digits at positions 9 and 12, or the rural producer form
 * P + 8 digits + check digit + 3 digits. The remainder's last digit is the check digit. */
static int checkSP(const Digits *x)
{
    static const int w1[] = {1, 3, 4, 5, 6, 7, 8, 10};
    static const int w2[] = {3, 2, 10, 9, 8, 7, 6, 5, 4, 3, 2};
    if (x->n != 12)
        return 0;
    if (weightedSum(x->d, w1, 8) % 11 % 10 != x->d[8])
        return 0;
    return x->rural || weightedSum(x->d, w2, 11) % 11 % 10 == x->d[11];
}

/* 11 digits whose 3rd and 4th (company type) stay out of the sum, or since 2002 9 digits. */
static int checkTO(const Digits *x)
{
    if (x->n == 9)
        return plainNine(x);
    if (x->n == 11) {
        int kept[8] = {x->d[0], x->d[1], x->d[4], x->d[5], x->d[6], x->d[7], x->d[8], x->d[9]};
        return mod11(descendingSum(kept, 8)) == x->d[10];
    }
    return 0;
}

static int checkPlainNine(const Digits *x)
{
    return plainNine(x);
}

typedef int (*StateCheck)(const Digits *);

/* As an unsigned byte: a state given in an 8-bit text may hold bytes above 127, which a signed
 * char would make negative. */
static unsigned upper(char c)
{
    const unsigned char u = (unsigned char)c;
    return (u >= 'a' && u <= 'z') ? u - 'a' + 'A' : u;
}

#define UF(a, b) (((unsigned)(a) << 8) | (unsigned)(b))

static StateCheck checkFor(const char *uf)
{
    while (*uf == ' ')
        ++uf;
    if (!uf[0] || !uf[1])
        return NULL;
    for (const char *rest = uf + 2; *rest; ++rest) {
        if (*rest != ' ')
            return NULL;
    }
    // clang-format off
    switch (UF(upper(uf[0]), upper(uf[1]))) {
    case UF('A', 'C'): return checkAC;
    case UF('A', 'L'): return checkAL;
    case UF('A', 'P'): return checkAP;
    case UF('A', 'M'): return checkPlainNine;
    case UF('B', 'A'): return checkBA;
    case UF('C', 'E'): return checkPlainNine;
    case UF('D', 'F'): return checkDF;
    case UF('E', 'S'): return checkPlainNine;
    case UF('G', 'O'): return checkGO;
    case UF('M', 'A'): return checkMA;
    case UF('M', 'T'): return checkMT;
    case UF('M', 'S'): return checkMS;
    case UF('M', 'G'): return checkMG;
    case UF('P', 'A'): return checkPA;
    case UF('P', 'B'): return checkPlainNine;
    case UF('P', 'R'): return checkPR;
    case UF('P', 'E'): return checkPE;
    case UF('P', 'I'): return checkPlainNine;
    case UF('R', 'N'): return checkRN;
    case UF('R', 'S'): return checkRS;
    case UF('R', 'J'): return checkRJ;
    case UF('R', 'O'): return checkRO;
    case UF('R', 'R'): return checkRR;
    case UF('S', 'C'): return checkPlainNine;
    case UF('S', 'P'): return checkSP;
    case UF('S', 'E'): return checkPlainNine;
    case UF('T', 'O'): return checkTO;
    default: return NULL;
    }
    // clang-format on
}

int ConsisteInscricaoEstadual(const char *ie, const char *uf)
{
    if (!ie || !uf)
        return 1;
    const StateCheck check = checkFor(uf);
    if (!check)
        return 1;
    Digits x;
    if (!readDigits(ie, &x))
        return 1;
    /* The leading "P" belongs to São Paulo's rural producers only. */
    if (x.rural && check != checkSP)
        return 1;
    return check(&x) ? 0 : 1;
}
