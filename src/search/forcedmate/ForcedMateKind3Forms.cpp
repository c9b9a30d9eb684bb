// The forms of kind 3 that only its own recursion and workers enter.
#include "search/forcedmate/ForcedMateFamilyFormsBody.h"

TORVALE_FFM_FORM_TABLE(3, FFMFamilyFormsOfKind(3))
