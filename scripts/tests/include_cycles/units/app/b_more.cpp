#include "app/b.h"
#include "app/a.h"
int B() { return 0; }
