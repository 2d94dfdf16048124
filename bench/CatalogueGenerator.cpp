#include "CatalogueGenerator.h"

// Filled in with the store's benchmark.
void GenerateCatalogue(const QString&, int, unsigned) {}
