// The registry's rows of kind 6 ("#2+").
#include "search/forcedmate/ForcedMateVariantsBody.h"

template const TFFMSearchFn* FFMSearchesOfKind<TFFMKind::MateInTwoPlus>();
