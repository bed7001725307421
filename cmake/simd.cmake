# The SIMD implementations of the window code, best first: at start the
# programs take the first one the processor runs, or the one that the
# environment variable CLAUSE_SIMD names. Each entry is a name, the
# processor it is built for, and the instruction-set features its code
# uses. Those words are both the compiler options of its objects (-mWORD)
# and the features the processor is asked for at start (by CPUID, in
# common/dispatch.cpp, where a word with no test does not build), so the
# two cannot drift apart. The processor
# "any" builds it for every processor: last, for those that have nothing
# better, and beside the others so that it is tested everywhere. The code
# of an implementation is common/simd/NAME.h; adding one is an entry here
# and that file.
#
# After IF come conditions that the processor must meet beyond its
# features, each a test in common/dispatch.cpp. The one there is:
#   fastpdep  BMI2's PDEP and PEXT take a few cycles, not tens: every
#             processor but AMD's families 15h and 17h and Hygon's 18h,
#             which microcode them. An implementation whose objects hold
#             either instruction needs it (tests/checks/objects.sh checks both
#             ways); avx2nopdep, the code of avx2 without them, is what
#             those processors run.
#
#           name        processor  features
clause_simd(avx512      x86_64     avx2 bmi bmi2 popcnt avx512f avx512bw avx512vbmi avx512vbmi2 avx512bitalg IF fastpdep)
clause_simd(avx2        x86_64     avx2 bmi bmi2 popcnt IF fastpdep)
clause_simd(avx2nopdep  x86_64     avx2 bmi bmi2 popcnt)
clause_simd(sse2        x86_64     sse2)
clause_simd(neon        aarch64)
clause_simd(swar        any)
