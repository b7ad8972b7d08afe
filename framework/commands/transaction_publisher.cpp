// PublishTransactionModifications: the transaction managers' events go out on the model event handler.
#include "framework/commands/transaction_publisher.h"

#include "document/events/model_event_handler.h"

KAM_EventSubscriber_ptr GetTransactionEventPublisher() {
    return KAM_EventSubscriber_ptr(KAM_ModelEventHandler::Instance());
}

void PublishTransactionModifications(KAM_FeatureModifyEvent& event) {
    KAM_ModelEventHandler::Instance()->Publish(event);
}
