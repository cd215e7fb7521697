/*
 * Measures how many state registration checks per second ConsisteInscricaoEstadual can do on one
 * thread. A first pass over the fixed sample table counts the entries it accepts, outside the
 * timed part. The timed loop then runs the whole table in batches until the requested seconds have
 * passed, and one line reports the counts and the rate.
 */
#include "insce.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

struct Sample
{
    // The table lists the state first, but the checker takes the registration first and the state
    // second.
    const char *uf;
    const char *ie;
};

// Valid and invalid registrations of every state, in the shapes people type them.
const Sample samples[] = {
    {"AC", "01.004.823/001-12"},
    {"AC", "0100482300113"},
    {"AL", "24000004-8"},
    {"AL", "240000049"},
    {"AP", "03.012.345-9"},
    {"AP", "030170074"},
    {"AM", "05.334.305-0"},
    {"AM", "053343051"},
    {"BA", "123456-63"},
    {"BA", "612345-57"},
    {"BA", "1000003-06"},
    {"BA", "12345653"},
    {"CE", "06000001-5"},
    {"CE", "060000016"},
    {"DF", "07300001001-09"},
    {"DF", "0803455100107"},
    {"DF", "0630000100048"},
    {"ES", "082560013"},
    {"ES", "082560014"},
    {"GO", "10.987.654-7"},
    {"GO", "20.105.041-2"},
    {"GO", "129876542"},
    {"MA", "12000038-5"},
    {"MA", "120000386"},
    {"MT", "0013000001-9"},
    {"MT", "130000018"},
    {"MS", "28.040.538-3"},
    {"MS", "290405300"},
    {"MG", "062.307.904/0081"},
    {"MG", "0623079040073"},
    {"PA", "15-999999-5"},
    {"PA", "75.012.345-2"},
    {"PB", "06000001-5"},
    {"PB", "060000014"},
    {"PR", "123.45678-50"},
    {"PR", "1234567841"},
    {"PE", "0321418-40"},
    {"PE", "18.1.001.0000004-9"},
    {"PE", "032141831"},
    {"PI", "01234567-9"},
    {"PI", "012345670"},
    {"RN", "20.040.040-1"},
    {"RN", "20.0.040.040-0"},
    {"RN", "210400404"},
    {"RS", "224/3658792"},
    {"RS", "2243658793"},
    {"RJ", "99.999.99-3"},
    {"RJ", "99999994"},
    {"RO", "101.62521-3"},
    {"RO", "0000000062521-3"},
    {"RO", "000000006252-14"},
    {"RR", "24006628-1"},
    {"RR", "240066282"},
    {"SC", "251.040.852"},
    {"SC", "251040853"},
    {"SP", "110.042.490.114"},
    {"SP", "P-01100424.3/002"},
    {"SP", "110042491118"},
    {"SE", "27123456-3"},
    {"SE", "271234564"},
    {"TO", "29010227836"},
    {"TO", "290227836"},
    {"TO", "290227837"},
    {"xx", "06000001-5"},
    {"SP", "ISENTO"},
};
// Taken from the array itself, so adding a sample keeps the check total right.
constexpr int sampleCount = sizeof(samples) / sizeof(samples[0]);

} // namespace

int main(int argc, char **argv)
{
    // Text that is not a number gives 0 from atof, and the loop below then runs a single batch.
    const double seconds = argc > 1 ? std::atof(argv[1]) : 2.0;
    using Clock = std::chrono::steady_clock;

    int valid = 0;
    // A return of 0 means the registration was accepted, so each comparison adds 1 or 0.
    for (const Sample &s : samples)
        valid += ConsisteInscricaoEstadual(s.ie, s.uf) == 0;

    long long checks = 0;
    // Printed at the end, so the compiler cannot drop the timed calls as unused.
    unsigned sink = 0;
    const auto start = Clock::now();
    auto elapsed = Clock::duration::zero();
    do {
        // The clock is read once per 1000 passes, 65,000 checks with these 65 samples, which keeps
        // its cost out of the rate. A run therefore overshoots the requested time by up to one
        // batch.
        for (int round = 0; round < 1000; ++round) {
            for (const Sample &s : samples)
                sink += static_cast<unsigned>(ConsisteInscricaoEstadual(s.ie, s.uf));
        }
        checks += 1000LL * sampleCount;
        elapsed = Clock::now() - start;
    } while (elapsed < std::chrono::duration<double>(seconds));

    // The rate divides by the time really spent, not the time asked for.
    const double secs = std::chrono::duration<double>(elapsed).count();
    std::printf("%d registrations (%d valid), %lld checks in %.2f s: %.2f million checks/s "
                "(%u invalid seen)\n",
                sampleCount, valid, checks, secs, checks / secs / 1e6, sink);
    return 0;
}
