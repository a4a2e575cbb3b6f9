#include "app/a.h"
#include "app/b.h"
int A() { return B(); }
