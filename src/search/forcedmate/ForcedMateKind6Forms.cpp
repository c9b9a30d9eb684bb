// The forms of kind 6 that only its own recursion and workers enter.
#include "search/forcedmate/ForcedMateFamilyFormsBody.h"

TORVALE_FFM_FORM_TABLE(6, FFMFamilyFormsOfKind(6))
