# The SIMD implementations of the window code, best first: at start the
# programs take the first one the processor runs, or the one that the
# environment variable CLAUSE_SIMD names. Each entry is a name, the
# processor it is built for, and the instruction-set features its code
# uses. Those words are both the compiler options of its objects (-mWORD)
# and the features the processor is asked for at start
# (__builtin_cpu_supports), so the two cannot drift apart. The processor
# "any" builds it for every processor: last, for those that have nothing
# better, and beside the others so that it is tested everywhere. The code
# of an implementation is common/simd/NAME.h; adding one is an entry here
# and that file.
#
#           name    processor  features
clause_simd(avx512  x86_64     avx2 bmi bmi2 popcnt avx512f avx512bw avx512vbmi2)
clause_simd(avx2    x86_64     avx2 bmi bmi2 popcnt)
clause_simd(sse2    x86_64     sse2)
clause_simd(neon    aarch64)
clause_simd(swar    any)
