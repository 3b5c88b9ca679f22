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

// The same lists with a name X passed through: M(X, T), M(X, T, N, V) or M(X, T, D); and the
// regression target types R (float, double), alone or with the run modes. D runs over the value
// types of the nominal value codes ("bool" .. "u64"), or of every data type but "void" ("bool" .. "f64").
#define TOVAN_EACH_LABEL_TYPE_WITH(M, X) \
    M(X, bool) M(X, unsigned char) M(X, unsigned short) M(X, unsigned int) M(X, unsigned long long)
#define TOVAN_EACH_RUN_MODE_WITH(M, X, T) M(X, T, 1u, false) M(X, T, 16u, false) M(X, T, 16u, true)
#define TOVAN_EACH_LABEL_TYPE_AND_RUN_MODE_WITH(M, X)                                                     \
    TOVAN_EACH_RUN_MODE_WITH(M, X, bool) TOVAN_EACH_RUN_MODE_WITH(M, X, unsigned char)                    \
    TOVAN_EACH_RUN_MODE_WITH(M, X, unsigned short) TOVAN_EACH_RUN_MODE_WITH(M, X, unsigned int)           \
    TOVAN_EACH_RUN_MODE_WITH(M, X, unsigned long long)
#define TOVAN_EACH_TARGET_TYPE_WITH(M, X) M(X, float) M(X, double)
#define TOVAN_EACH_TARGET_TYPE_AND_RUN_MODE_WITH(M, X) \
    TOVAN_EACH_RUN_MODE_WITH(M, X, float) TOVAN_EACH_RUN_MODE_WITH(M, X, double)
#define TOVAN_EACH_CODE_TYPE_WITH(M, X, T) \
    M(X, T, bool) M(X, T, unsigned char) M(X, T, unsigned short) M(X, T, unsigned int) M(X, T, unsigned long long)
#define TOVAN_EACH_VALUE_TYPE_WITH(M, X, T)                                                                  \
    TOVAN_EACH_CODE_TYPE_WITH(M, X, T) M(X, T, signed char) M(X, T, short) M(X, T, int) M(X, T, long long)  \
    M(X, T, float) M(X, T, double)
#define TOVAN_EACH_SINGLE_VALUE_TYPE_WITH(M, X)                                                           \
    TOVAN_EACH_LABEL_TYPE_WITH(M, X) M(X, signed char) M(X, short) M(X, int) M(X, long long) M(X, float) \
    M(X, double)
#define TOVAN_EACH_LABEL_AND_CODE_TYPE_WITH(M, X)                                                         \
    TOVAN_EACH_CODE_TYPE_WITH(M, X, bool) TOVAN_EACH_CODE_TYPE_WITH(M, X, unsigned char)                  \
    TOVAN_EACH_CODE_TYPE_WITH(M, X, unsigned short) TOVAN_EACH_CODE_TYPE_WITH(M, X, unsigned int)         \
    TOVAN_EACH_CODE_TYPE_WITH(M, X, unsigned long long)
#define TOVAN_EACH_LABEL_AND_VALUE_TYPE_WITH(M, X)                                                          \
    TOVAN_EACH_VALUE_TYPE_WITH(M, X, bool) TOVAN_EACH_VALUE_TYPE_WITH(M, X, unsigned char)                   \
    TOVAN_EACH_VALUE_TYPE_WITH(M, X, unsigned short) TOVAN_EACH_VALUE_TYPE_WITH(M, X, unsigned int)          \
    TOVAN_EACH_VALUE_TYPE_WITH(M, X, unsigned long long)

// One explicit instantiation, or its extern declaration, of class template C or function template F
// for the given arguments. A function's type is taken from its declaration, so a family of function
// templates is named once; an overloaded name needs its signature written out instead.
#define TOVAN_CLASS_INSTANCE(C, ...) template class C<__VA_ARGS__>;
#define TOVAN_CLASS_EXTERN(C, ...) extern template class C<__VA_ARGS__>;
#define TOVAN_FUNCTION_INSTANCE(F, ...) template decltype(F<__VA_ARGS__>) F<__VA_ARGS__>;
#define TOVAN_FUNCTION_EXTERN(F, ...) extern template decltype(F<__VA_ARGS__>) F<__VA_ARGS__>;

// The one-line forms used by the instantiation files (INSTANTIATE) and the headers (EXTERN).
#define TOVAN_INSTANTIATE_CLASS_EACH_LABEL_TYPE(C) TOVAN_EACH_LABEL_TYPE_WITH(TOVAN_CLASS_INSTANCE, C)
#define TOVAN_EXTERN_CLASS_EACH_LABEL_TYPE(C) TOVAN_EACH_LABEL_TYPE_WITH(TOVAN_CLASS_EXTERN, C)
#define TOVAN_INSTANTIATE_FUNCTION_EACH_LABEL_TYPE(F) TOVAN_EACH_LABEL_TYPE_WITH(TOVAN_FUNCTION_INSTANCE, F)
#define TOVAN_EXTERN_FUNCTION_EACH_LABEL_TYPE(F) TOVAN_EACH_LABEL_TYPE_WITH(TOVAN_FUNCTION_EXTERN, F)

#define TOVAN_INSTANTIATE_CLASS_EACH_LABEL_TYPE_AND_RUN_MODE(C) \
    TOVAN_EACH_LABEL_TYPE_AND_RUN_MODE_WITH(TOVAN_CLASS_INSTANCE, C)
#define TOVAN_EXTERN_CLASS_EACH_LABEL_TYPE_AND_RUN_MODE(C) TOVAN_EACH_LABEL_TYPE_AND_RUN_MODE_WITH(TOVAN_CLASS_EXTERN, C)
#define TOVAN_INSTANTIATE_FUNCTION_EACH_LABEL_TYPE_AND_RUN_MODE(F) \
    TOVAN_EACH_LABEL_TYPE_AND_RUN_MODE_WITH(TOVAN_FUNCTION_INSTANCE, F)
#define TOVAN_EXTERN_FUNCTION_EACH_LABEL_TYPE_AND_RUN_MODE(F) \
    TOVAN_EACH_LABEL_TYPE_AND_RUN_MODE_WITH(TOVAN_FUNCTION_EXTERN, F)

#define TOVAN_INSTANTIATE_CLASS_EACH_VALUE_TYPE(C) TOVAN_EACH_SINGLE_VALUE_TYPE_WITH(TOVAN_CLASS_INSTANCE, C)
#define TOVAN_EXTERN_CLASS_EACH_VALUE_TYPE(C) TOVAN_EACH_SINGLE_VALUE_TYPE_WITH(TOVAN_CLASS_EXTERN, C)
#define TOVAN_INSTANTIATE_FUNCTION_EACH_VALUE_TYPE(F) TOVAN_EACH_SINGLE_VALUE_TYPE_WITH(TOVAN_FUNCTION_INSTANCE, F)
#define TOVAN_EXTERN_FUNCTION_EACH_VALUE_TYPE(F) TOVAN_EACH_SINGLE_VALUE_TYPE_WITH(TOVAN_FUNCTION_EXTERN, F)

#define TOVAN_INSTANTIATE_CLASS_EACH_LABEL_AND_VALUE_TYPE(C) TOVAN_EACH_LABEL_AND_VALUE_TYPE_WITH(TOVAN_CLASS_INSTANCE, C)
#define TOVAN_EXTERN_CLASS_EACH_LABEL_AND_VALUE_TYPE(C) TOVAN_EACH_LABEL_AND_VALUE_TYPE_WITH(TOVAN_CLASS_EXTERN, C)
#define TOVAN_INSTANTIATE_FUNCTION_EACH_LABEL_AND_VALUE_TYPE(F) \
    TOVAN_EACH_LABEL_AND_VALUE_TYPE_WITH(TOVAN_FUNCTION_INSTANCE, F)
#define TOVAN_EXTERN_FUNCTION_EACH_LABEL_AND_VALUE_TYPE(F) TOVAN_EACH_LABEL_AND_VALUE_TYPE_WITH(TOVAN_FUNCTION_EXTERN, F)

#define TOVAN_INSTANTIATE_CLASS_EACH_TARGET_TYPE(C) TOVAN_EACH_TARGET_TYPE_WITH(TOVAN_CLASS_INSTANCE, C)
#define TOVAN_EXTERN_CLASS_EACH_TARGET_TYPE(C) TOVAN_EACH_TARGET_TYPE_WITH(TOVAN_CLASS_EXTERN, C)
#define TOVAN_INSTANTIATE_FUNCTION_EACH_TARGET_TYPE(F) TOVAN_EACH_TARGET_TYPE_WITH(TOVAN_FUNCTION_INSTANCE, F)
#define TOVAN_EXTERN_FUNCTION_EACH_TARGET_TYPE(F) TOVAN_EACH_TARGET_TYPE_WITH(TOVAN_FUNCTION_EXTERN, F)
#define TOVAN_INSTANTIATE_CLASS_EACH_TARGET_TYPE_AND_RUN_MODE(C) TOVAN_EACH_TARGET_TYPE_AND_RUN_MODE_WITH(TOVAN_CLASS_INSTANCE, C)
#define TOVAN_EXTERN_CLASS_EACH_TARGET_TYPE_AND_RUN_MODE(C) TOVAN_EACH_TARGET_TYPE_AND_RUN_MODE_WITH(TOVAN_CLASS_EXTERN, C)
#define TOVAN_INSTANTIATE_FUNCTION_EACH_TARGET_TYPE_AND_RUN_MODE(F) TOVAN_EACH_TARGET_TYPE_AND_RUN_MODE_WITH(TOVAN_FUNCTION_INSTANCE, F)
#define TOVAN_EXTERN_FUNCTION_EACH_TARGET_TYPE_AND_RUN_MODE(F) TOVAN_EACH_TARGET_TYPE_AND_RUN_MODE_WITH(TOVAN_FUNCTION_EXTERN, F)
#define TOVAN_INSTANTIATE_CLASS_EACH_LABEL_AND_CODE_TYPE(C) TOVAN_EACH_LABEL_AND_CODE_TYPE_WITH(TOVAN_CLASS_INSTANCE, C)
#define TOVAN_EXTERN_CLASS_EACH_LABEL_AND_CODE_TYPE(C) TOVAN_EACH_LABEL_AND_CODE_TYPE_WITH(TOVAN_CLASS_EXTERN, C)
#define TOVAN_INSTANTIATE_FUNCTION_EACH_LABEL_AND_CODE_TYPE(F) TOVAN_EACH_LABEL_AND_CODE_TYPE_WITH(TOVAN_FUNCTION_INSTANCE, F)
#define TOVAN_EXTERN_FUNCTION_EACH_LABEL_AND_CODE_TYPE(F) TOVAN_EACH_LABEL_AND_CODE_TYPE_WITH(TOVAN_FUNCTION_EXTERN, F)
