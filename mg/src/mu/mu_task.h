// Task entry points of the H.248 user layer (ENTMU).
#pragma once

#include "zlq_mu.h"
