#pragma once

// Kept only while other folders still include the model catalogue from here.
#include "radio/radio_model.h"
