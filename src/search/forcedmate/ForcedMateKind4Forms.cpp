// The forms of kind 4 that only its own recursion and workers enter.
#include "search/forcedmate/ForcedMateFamilyFormsBody.h"

TORVALE_FFM_FORM_TABLE(4, FFMFamilyFormsOfKind(4))
