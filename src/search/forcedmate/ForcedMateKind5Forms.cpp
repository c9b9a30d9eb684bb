// The forms of kind 5 that only its own recursion and workers enter.
#include "search/forcedmate/ForcedMateFamilyFormsBody.h"

TORVALE_FFM_FORM_TABLE(5, FFMFamilyFormsOfKind(5))
