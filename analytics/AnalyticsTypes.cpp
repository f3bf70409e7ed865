/*
 * Adds both analytics component types to the registry the caller passes in.
 */
#include "analytics/AnalyticsTypes.hpp"

#include "analytics/AnalyticsReporter.hpp"
#include "platform/scene/ComponentRegistry.hpp"

void registerAnalyticsTypes(platform::ComponentRegistry& registry) {
    registry.add<AnalyticsReporter>();
    registry.add<ReportEvents>();
}
