#pragma once
#include "view/d.h"
