#pragma once

#include "platform/scene/GameObject.hpp"

// The consent question (personalised ads or not) with a privacy text beside it. The choice is
// stored in "ConsentSet"; the wrapper starts once it is known. Spelled "Concent" on purpose:
// scene files name the type so.
class ConcentAndPolicy : public platform::Component {
  public:
    platform::Ref<platform::GameObject> consentPanel;
    platform::Ref<platform::GameObject> privacyPanel;

    void Start();
    void Accept();
    void Decline();
    void ShowPrivacy();
    void PrivacyOkay();

    template <class S>
    static void describe(S& s) {
        s.field("consentPanel", &ConcentAndPolicy::consentPanel);
        s.field("privacyPanel", &ConcentAndPolicy::privacyPanel);
        s.op("Accept", &ConcentAndPolicy::Accept);
        s.op("Decline", &ConcentAndPolicy::Decline);
        s.op("ShowPrivacy", &ConcentAndPolicy::ShowPrivacy);
        s.op("PrivacyOkay", &ConcentAndPolicy::PrivacyOkay);
    }

  private:
    void Choose(int consentSet);
};
