// The forms of kind 9 that only its own recursion and workers enter.
#include "search/forcedmate/ForcedMateFamilyFormsBody.h"

TORVALE_FFM_FORM_TABLE(9, FFMFamilyFormsOfKind(9))
