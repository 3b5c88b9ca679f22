#pragma once

// Lists for explicit instantiation (and the matching extern declarations) of the templates built
// per label type, and per label type, concurrency and verbosity: M is a macro taking (T) or
// (T, N, V). Every family's instantiation file uses them, so the combinations are named once.
#define TOVAN_EACH_LABEL_TYPE(M) M(bool) M(unsigned char) M(unsigned short) M(unsigned int) M(unsigned long long)

#define TOVAN_EACH_RUN_MODE_OF(M, T) M(T, 1u, false) M(T, 16u, false) M(T, 16u, true)

#define TOVAN_EACH_LABEL_TYPE_AND_RUN_MODE(M)  \
    TOVAN_EACH_RUN_MODE_OF(M, bool)            \
    TOVAN_EACH_RUN_MODE_OF(M, unsigned char)   \
    TOVAN_EACH_RUN_MODE_OF(M, unsigned short)  \
    TOVAN_EACH_RUN_MODE_OF(M, unsigned int)    \
    TOVAN_EACH_RUN_MODE_OF(M, unsigned long long)

// M(T, D) for the value types D of the nominal value codes ("bool" .. "u64"), and for the value
// types of every data type but "void" ("bool" .. "f64").
#define TOVAN_EACH_CODE_TYPE_OF(M, T) \
    M(T, bool) M(T, unsigned char) M(T, unsigned short) M(T, unsigned int) M(T, unsigned long long)
#define TOVAN_EACH_VALUE_TYPE_OF(M, T)                                                                   \
    TOVAN_EACH_CODE_TYPE_OF(M, T) M(T, signed char) M(T, short) M(T, int) M(T, long long) M(T, float)    \
    M(T, double)
