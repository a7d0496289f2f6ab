// The three type-class tests.
#include "BrenvikTypes.h"

// Code 4 answers 1 here and in BrenvikIsChar, so these two classes overlap.
int BrenvikIsNumeric(int32_t type) {
    switch (type) {
    case 1: case 4: case 10: case 18: case 22: case 38: case 42: case 46: case 50: case 54: case 58:
        return 1;
    default:
        return 0;
    }
}

int BrenvikIsChar(int32_t type) {
    switch (type) {
    case 4: case 8: case 9: case 14:
        return 1;
    default:
        return 0;
    }
}

// No code here is in the numeric or char class, so a list type answers 0 to both other tests.
int BrenvikIsList(int32_t type) {
    switch (type) {
    case 5: case 6: case 7: case 11: case 15: case 19: case 23: case 27: case 31: case 35: case 39:
    case 43: case 47: case 51: case 55: case 59:
        return 1;
    default:
        return 0;
    }
}
