// Task entry points of the H.248 user layer (ENTMU).
#pragma once

#include "zlq_mg/zlq_mu.h"
