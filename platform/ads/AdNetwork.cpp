/*
 * Builds ad requests and records ad calls in the trace, whichever network is behind them. The
 * initialize and create functions of AdNetwork record the call and then pass it to a virtual
 * function that the concrete network supplies. Ad units record theirs through the session they
 * share with the network.
 */
#include "platform/ads/AdNetwork.hpp"

#include "platform/automation/TraceRecorder.hpp"

namespace platform {

nlohmann::ordered_json AdRequest::toJson() const {
    // Made an object explicitly, so that no extras gives {} and not null.
    nlohmann::ordered_json extrasJson = nlohmann::ordered_json::object();
    for (const auto& [key, value] : extras) extrasJson[key] = value;
    return {{"keywords", keywords}, {"extras", std::move(extrasJson)}};
}

AdRequestBuilder& AdRequestBuilder::addKeyword(std::string keyword) {
    request_.keywords.push_back(std::move(keyword));
    return *this;
}

// Adding a=1, b=2, then a=3 leaves a=3, b=2: a repeated key keeps its first place.
AdRequestBuilder& AdRequestBuilder::addExtra(std::string key, std::string value) {
    auto& extras = request_.extras;
    auto it =
        std::find_if(extras.begin(), extras.end(), [&](const auto& e) { return e.first == key; });
    if (it != extras.end())
        it->second = std::move(value);
    else
        extras.emplace_back(std::move(key), std::move(value));
    return *this;
}

void AdUnit::trace(std::string_view call, const AdRequest* request) const {
    // The lock is empty once the session is gone; otherwise it holds the session until the record
    // is made.
    const auto session = session_.lock();
    if (!session || !session->trace) return;
    TraceRecorder::Fields fields = {{"call", format_ + "." + std::string(call)}, {"unit", unitId_}};
    if (request) fields["request"] = request->toJson();
    session->trace->record("ad", std::move(fields));
}

void AdNetwork::traceCall(std::string_view call, const std::string* unitId) const {
    if (!session_->trace) return;
    TraceRecorder::Fields fields = {{"call", call}};
    if (unitId) fields["unit"] = *unitId;
    session_->trace->record("ad", std::move(fields));
}

void AdNetwork::initialize(InitializationCallback onComplete) {
    traceCall("initialize");
    doInitialize(std::move(onComplete));
}

std::shared_ptr<BannerView> AdNetwork::createBannerView(std::string unitId, AdSize size,
                                                        AdPosition position) {
    // Traced first, because the id is moved away in the next statement.
    traceCall("banner.create", &unitId);
    return doCreateBannerView(std::move(unitId), size, position);
}

std::shared_ptr<InterstitialAd> AdNetwork::createInterstitialAd(std::string unitId) {
    traceCall("interstitial.create", &unitId);
    return doCreateInterstitialAd(std::move(unitId));
}

std::shared_ptr<RewardedAd> AdNetwork::createRewardedAd(std::string unitId) {
    traceCall("rewarded.create", &unitId);
    return doCreateRewardedAd(std::move(unitId));
}

}  // namespace platform
