/*
 * Draws bounded random numbers, each advancing the one shared sequence.
 */
#include "database/StaticClass.h"

int StaticClass::RandomInt(int a, int b) { return Random().Range(a, b); }

float StaticClass::RandomRange(float a, float b) {
    // Equal, reversed or NaN bounds give a without a draw.
    if (!(b > a)) return a;
    return Random().Range(a, b);
}
