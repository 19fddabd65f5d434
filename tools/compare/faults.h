/*
 * Deliberate faults for checking that the comparison thresholds catch real mistakes. Each one is
 * applied to one side only: the picture faults to Kiln's finished picture, the state faults to the
 * calls the Mesa renderer makes. C and C++ both include this header.
 */
#ifndef KILN_COMPARE_FAULTS_H
#define KILN_COMPARE_FAULTS_H

#ifdef __cplusplus
extern "C" {
#endif

enum CompareFault {
    compare_fault_none = 0,
    /* Kiln's picture moved one pixel to the right (the first column repeated). */
    compare_fault_shift = 1 << 0,
    /* Kiln's picture with its red and blue channels exchanged. */
    compare_fault_swap_rb = 1 << 1,
    /* Mesa draws GL_NEAREST wherever GL_LINEAR was asked for. */
    compare_fault_nearest = 1 << 2,
    /* Mesa's depth test the wrong way round: GL_LESS as GL_GREATER, GL_LEQUAL as GL_GEQUAL. */
    compare_fault_depth_reversed = 1 << 3,
    /* Mesa's depth test off by equality: GL_LESS as GL_LEQUAL and GL_LEQUAL as GL_LESS. */
    compare_fault_depth_equal = 1 << 4
};

/* Faults that change what Mesa draws (the rest change Kiln's finished picture). */
#define COMPARE_MESA_FAULTS (compare_fault_nearest | compare_fault_depth_reversed | compare_fault_depth_equal)

#ifdef __cplusplus
}
#endif

#endif
