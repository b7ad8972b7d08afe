// PublishTransactionModifications: where the transaction managers' feature modifications are published.
#pragma once

#include "core/event_classes.h"
#include "core/event_subscriber.h"

// The publisher the managers' events go out on: the model event handler.
KAM_EventSubscriber_ptr GetTransactionEventPublisher();
void PublishTransactionModifications(KAM_FeatureModifyEvent& event);
