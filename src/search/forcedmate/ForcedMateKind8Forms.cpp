// The forms of kind 8 that only its own recursion and workers enter.
#include "search/forcedmate/ForcedMateFamilyFormsBody.h"

TORVALE_FFM_FORM_TABLE(8, FFMFamilyFormsOfKind(8))
