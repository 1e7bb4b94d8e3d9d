<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="en">
<context>
    <name></name>
    <message id="QX_A11Y_PROCESSING">
        <source>Processing your request</source>
        <translation>Processing your request</translation>
    </message>
    <message id="QX_ACCESSIBILITY_ATTACHMENT">
        <source>Attachment</source>
        <translation>Attachment</translation>
    </message>
    <message id="QX_ACCESSIBILITY_AUDIO_ATTACHMENT">
        <source>Audio attachment</source>
        <translation>Audio attachment</translation>
    </message>
    <message id="QX_ACCESSIBILITY_AUDIO_ATTACHMENT_NAMED">
        <source>Audio attachment: %@</source>
        <translation>Audio attachment: %@</translation>
    </message>
    <message id="QX_ACCESSIBILITY_CHAT_MESSAGE">
        <source>Chat message</source>
        <translation>Chat message</translation>
    </message>
    <message id="QX_ACCESSIBILITY_CLEAR_INPUT">
        <source>Clear input</source>
        <translation>Clear input</translation>
    </message>
    <message id="QX_ACCESSIBILITY_CLEAR_TEXT">
        <source>Clear text</source>
        <translation>Clear text</translation>
    </message>
    <message id="QX_ACCESSIBILITY_CLOSE">
        <source>Close</source>
        <translation>Close</translation>
    </message>
    <message id="QX_ACCESSIBILITY_CLOSE_DATE_PICKER">
        <source>Close date picker</source>
        <translation>Close date picker</translation>
    </message>
    <message id="QX_ACCESSIBILITY_COLLAPSE_INPUT">
        <source>Collapse input</source>
        <translation>Collapse input</translation>
    </message>
    <message id="QX_ACCESSIBILITY_CONVERSATION">
        <source>Conversation</source>
        <translation>Conversation</translation>
    </message>
    <message id="QX_ACCESSIBILITY_DATE_PICKER_NAMED">
        <source>%@ date picker</source>
        <translation>%@ date picker</translation>
    </message>
    <message id="QX_ACCESSIBILITY_DISMISS_MESSAGE">
        <source>Dismiss message</source>
        <translation>Dismiss message</translation>
    </message>
    <message id="QX_ACCESSIBILITY_DOUBLE_TAP_ACTIVATE">
        <source>Double-tap to activate</source>
        <translation>Double-tap to activate</translation>
    </message>
    <message id="QX_ACCESSIBILITY_DOUBLE_TAP_OPEN">
        <source>Double-tap to open</source>
        <translation>Double-tap to open</translation>
    </message>
    <message id="QX_ACCESSIBILITY_ESCALATION_POSITION">
        <source>. Position %lld in queue</source>
        <translation>. Position %lld in queue</translation>
    </message>
    <message id="QX_ACCESSIBILITY_ESCALATION_STATUS">
        <source>Escalation status: %@</source>
        <translation>Escalation status: %@</translation>
    </message>
    <message id="QX_ACCESSIBILITY_ESCALATION_WAIT">
        <source>. Estimated wait time: %@</source>
        <translation>. Estimated wait time: %@</translation>
    </message>
    <message id="QX_ACCESSIBILITY_EXPAND_INPUT">
        <source>Expand input</source>
        <translation>Expand input</translation>
    </message>
    <message id="QX_ACCESSIBILITY_HOURS">
        <source>Hours</source>
        <translation>Hours</translation>
    </message>
    <message id="QX_ACCESSIBILITY_IN_PROGRESS">
        <source>In progress</source>
        <translation>In progress</translation>
    </message>
    <message id="QX_ACCESSIBILITY_LIST">
        <source>List</source>
        <translation>List</translation>
    </message>
    <message id="QX_ACCESSIBILITY_MINUTES">
        <source>Minutes</source>
        <translation>Minutes</translation>
    </message>
    <message id="QX_ACCESSIBILITY_MUTE">
        <source>Mute</source>
        <translation>Mute</translation>
    </message>
    <message id="QX_ACCESSIBILITY_NEXT_MONTH">
        <source>Next month</source>
        <translation>Next month</translation>
    </message>
    <message id="QX_ACCESSIBILITY_OPEN">
        <source>Open chat</source>
        <translation>Open chat</translation>
    </message>
    <message id="QX_ACCESSIBILITY_OPEN_TRANSCRIBING">
        <source>Open chat and start dictation</source>
        <translation>Open chat and start dictation</translation>
    </message>
    <message id="QX_ACCESSIBILITY_PAUSE_AUDIO">
        <source>Pause audio</source>
        <translation>Pause audio</translation>
    </message>
    <message id="QX_ACCESSIBILITY_PAUSE_VIDEO">
        <source>Pause video</source>
        <translation>Pause video</translation>
    </message>
    <message id="QX_ACCESSIBILITY_PLAY_AUDIO">
        <source>Play audio</source>
        <translation>Play audio</translation>
    </message>
    <message id="QX_ACCESSIBILITY_PLAY_VIDEO">
        <source>Play video</source>
        <translation>Play video</translation>
    </message>
    <message id="QX_ACCESSIBILITY_PREVIOUS_MONTH">
        <source>Previous month</source>
        <translation>Previous month</translation>
    </message>
    <message id="QX_ACCESSIBILITY_RECOMMENDED_ACTION">
        <source>Recommended action</source>
        <translation>Recommended action</translation>
    </message>
    <message id="QX_ACCESSIBILITY_RECORD_DETAIL">
        <source>Record details</source>
        <translation>Record details</translation>
    </message>
    <message id="QX_ACCESSIBILITY_RECORD_MENU">
        <source>Record menu</source>
        <translation>Record menu</translation>
    </message>
    <message id="QX_ACCESSIBILITY_REMOVE_AUDIO_ATTACHMENT">
        <source>Remove audio attachment</source>
        <translation>Remove audio attachment</translation>
    </message>
    <message id="QX_ACCESSIBILITY_RESPONSE_BAD">
        <source>Bad response</source>
        <translation>Bad response</translation>
    </message>
    <message id="QX_ACCESSIBILITY_RESPONSE_BAD_SELECTED">
        <source>Bad response, selected</source>
        <translation>Bad response, selected</translation>
    </message>
    <message id="QX_ACCESSIBILITY_RESPONSE_GOOD">
        <source>Good response</source>
        <translation>Good response</translation>
    </message>
    <message id="QX_ACCESSIBILITY_RESPONSE_GOOD_SELECTED">
        <source>Good response, selected</source>
        <translation>Good response, selected</translation>
    </message>
    <message id="QX_ACCESSIBILITY_RETRY_DOWNLOAD">
        <source>Retry download</source>
        <translation>Retry download</translation>
    </message>
    <message id="QX_ACCESSIBILITY_SHARE">
        <source>Share</source>
        <translation>Share</translation>
    </message>
    <message id="QX_ACCESSIBILITY_SYSTEM_MESSAGE">
        <source>System message: %@</source>
        <translation>System message: %@</translation>
    </message>
    <message id="QX_ACCESSIBILITY_SYSTEM_MESSAGE_DISMISSIBLE">
        <source>. Dismissible.</source>
        <translation>. Dismissible.</translation>
    </message>
    <message id="QX_ACCESSIBILITY_SYSTEM_MESSAGE_TIME">
        <source> at %@</source>
        <translation> at %@</translation>
    </message>
    <message id="QX_ACCESSIBILITY_TAKE_PHOTO">
        <source>Take photo</source>
        <translation>Take photo</translation>
    </message>
    <message id="QX_ACCESSIBILITY_TAP_OPEN_ATTACHMENT">
        <source>Tap to open the attachment</source>
        <translation>Tap to open the attachment</translation>
    </message>
    <message id="QX_ACCESSIBILITY_UNMUTE">
        <source>Unmute</source>
        <translation>Unmute</translation>
    </message>
    <message id="QX_ACCESSIBILITY_VIDEO">
        <source>Video</source>
        <translation>Video</translation>
    </message>
    <message id="QX_ACCESSIBILITY_VIDEO_POSITION">
        <source>Video position</source>
        <translation>Video position</translation>
    </message>
    <message id="QX_ACCESSIBILITY_VOICE_INPUT">
        <source>Voice input</source>
        <translation>Voice input</translation>
    </message>
    <message id="QX_ACCESSIBILITY_VOICE_INPUT_DISABLED">
        <source>Voice input is unavailable while a response is loading</source>
        <translation>Voice input is unavailable while a response is loading</translation>
    </message>
    <message id="QX_ACCESSIBILITY_VOICE_INSTRUCTIONS">
        <source>Double-tap to start dictation, double-tap again to stop</source>
        <translation>Double-tap to start dictation, double-tap again to stop</translation>
    </message>
    <message id="QX_ACCESSIBILITY_VOICE_MODE">
        <source>Voice mode</source>
        <translation>Voice mode</translation>
    </message>
    <message id="QX_ACTION_EDIT_FULL_RECORD">
        <source>Edit Full Record</source>
        <translation>Edit Full Record</translation>
    </message>
    <message id="QX_ACTION_EDIT_RECORD">
        <source>Edit Record</source>
        <translation>Edit Record</translation>
    </message>
    <message id="QX_ACTION_PERFORM_QUICK_ACTION">
        <source>Perform Quick Action</source>
        <translation>Perform Quick Action</translation>
    </message>
    <message id="QX_ACTION_PHOTO_LIBRARY">
        <source>Photo Library</source>
        <translation>Photo Library</translation>
    </message>
    <message id="QX_ACTION_TAKE_PHOTO">
        <source>Take Photo</source>
        <translation>Take Photo</translation>
    </message>
    <message id="QX_ADD_ATTACHMENT">
        <source>Add attachment</source>
        <translation>Add attachment</translation>
    </message>
    <message id="QX_AGENT_TYPE">
        <source>%@ Agent</source>
        <translation>%@ Agent</translation>
    </message>
    <message id="QX_ALLOW_MICROPHONE">
        <source>Allow Microphone Access</source>
        <translation>Allow Microphone Access</translation>
    </message>
    <message id="QX_ALLOW_SPEECH_RECOGNITION">
        <source>Allow Speech Recognition</source>
        <translation>Allow Speech Recognition</translation>
    </message>
    <message id="QX_ASK_FOLLOW_UP">
        <source>Ask a follow-up</source>
        <translation>Ask a follow-up</translation>
    </message>
    <message id="QX_AUDIO">
        <source>Audio</source>
        <translation>Audio</translation>
    </message>
    <message id="QX_BOT_ABOUT_TO_USE">
        <source>You're about to use an AI assistant</source>
        <translation>You're about to use an AI assistant</translation>
    </message>
    <message id="QX_BOT_ASK">
        <source>Ask Orivex...</source>
        <translation>Ask Orivex...</translation>
    </message>
    <message id="QX_BOT_LOADING">
        <source>Loading...</source>
        <translation>Loading...</translation>
    </message>
    <message id="QX_BOT_MESSAGE">
        <source>Message</source>
        <translation>Message</translation>
    </message>
    <message id="QX_BOT_NAME">
        <source>Orivex</source>
        <translation>Orivex</translation>
    </message>
    <message id="QX_CAMERA_ACCESS_MESSAGE">
        <source>Camera access is turned off. To take photos, allow camera access in Settings.</source>
        <translation>Camera access is turned off. To take photos, allow camera access in Settings.</translation>
    </message>
    <message id="QX_CAMERA_ACCESS_TITLE">
        <source>Camera Access Needed</source>
        <translation>Camera Access Needed</translation>
    </message>
    <message id="QX_CANCEL">
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message id="QX_CANCELED">
        <source>Canceled</source>
        <translation>Canceled</translation>
    </message>
    <message id="QX_CHAT_STATUS_GENERATING_RESPONSE">
        <source>Generating a new response...</source>
        <translation>Generating a new response...</translation>
    </message>
    <message id="QX_CHAT_STATUS_REVISED">
        <source>Revised: %@</source>
        <translation>Revised: %@</translation>
    </message>
    <message id="QX_CHAT_STATUS_VERIFICATION_FAILED">
        <source>The response couldn't be verified.</source>
        <translation>The response couldn't be verified.</translation>
    </message>
    <message id="QX_CITATIONS_EXTERNAL_LINK">
        <source>External Link</source>
        <translation>External Link</translation>
    </message>
    <message id="QX_CITATIONS_TITLE">
        <source>Sources</source>
        <translation>Sources</translation>
    </message>
    <message id="QX_CITATIONS_TITLE_COUNT">
        <source>Sources (%d)</source>
        <translation>Sources (%d)</translation>
    </message>
    <message id="QX_CLEAR_CHAT">
        <source>Clear Chat</source>
        <translation>Clear Chat</translation>
    </message>
    <message id="QX_CLEAR_HISTORY">
        <source>Clear History</source>
        <translation>Clear History</translation>
    </message>
    <message id="QX_CLEAR_HISTORY_FEED">
        <source>Clear chat history?</source>
        <translation>Clear chat history?</translation>
    </message>
    <message id="QX_CLEAR_HISTORY_OVERVIEW">
        <source>This removes all messages from the conversation and starts a new session.</source>
        <translation>This removes all messages from the conversation and starts a new session.</translation>
    </message>
    <message id="QX_CLOSE">
        <source>Close</source>
        <translation>Close</translation>
    </message>
    <message id="QX_CONFIRM">
        <source>Confirm</source>
        <translation>Confirm</translation>
    </message>
    <message id="QX_CONFIRMED">
        <source>Confirmed</source>
        <translation>Confirmed</translation>
    </message>
    <message id="QX_CONVERSATION_ENDED_MESSAGE">
        <source>This conversation has ended.</source>
        <translation>This conversation has ended.</translation>
    </message>
    <message id="QX_COPY">
        <source>Copy</source>
        <translation>Copy</translation>
    </message>
    <message id="QX_COPY_TOAST_TEXT">
        <source>Copied to clipboard</source>
        <translation>Copied to clipboard</translation>
    </message>
    <message id="QX_DATE_SELECT">
        <source>Select a date</source>
        <translation>Select a date</translation>
    </message>
    <message id="QX_DEV_AGENT_API">
        <source>Agent API</source>
        <translation>Agent API</translation>
    </message>
    <message id="QX_DEV_ALL_RESPONSES_ARE_TOXIC">
        <source>All Responses are Toxic</source>
        <translation>All Responses are Toxic</translation>
    </message>
    <message id="QX_DEV_ALL_RESPONSES_HAVE_CITATIONS">
        <source>All Responses have Citations</source>
        <translation>All Responses have Citations</translation>
    </message>
    <message id="QX_DEV_COPY_DOCUMENTS_FOLDER">
        <source>Copy Documents Folder</source>
        <translation>Copy Documents Folder</translation>
    </message>
    <message id="QX_DEV_DATA_PROVIDER">
        <source>Data Provider</source>
        <translation>Data Provider</translation>
    </message>
    <message id="QX_DEV_DEVELOPER_SETTINGS">
        <source>Developer Settings</source>
        <translation>Developer Settings</translation>
    </message>
    <message id="QX_DEV_ENABLE_RESPONSE_SERIALIZATION">
        <source>Enable Response Serialization</source>
        <translation>Enable Response Serialization</translation>
    </message>
    <message id="QX_DEV_FOLLOWUPACTIONS_API">
        <source>FollowUpActions API</source>
        <translation>FollowUpActions API</translation>
    </message>
    <message id="QX_DEV_FOLLOWUPACTIONS_API_FAILURE">
        <source>FollowUpActions API Failure</source>
        <translation>FollowUpActions API Failure</translation>
    </message>
    <message id="QX_DEV_FOLLOWUPACTIONS_RESPONSE">
        <source>FollowUpActions Response</source>
        <translation>FollowUpActions Response</translation>
    </message>
    <message id="QX_DEV_FOLLOW_UP_ACTIONS">
        <source>Follow Up Actions</source>
        <translation>Follow Up Actions</translation>
    </message>
    <message id="QX_DEV_MISC">
        <source>Misc</source>
        <translation>Misc</translation>
    </message>
    <message id="QX_DEV_MOCKED_RESPONSE">
        <source>Mocked Response</source>
        <translation>Mocked Response</translation>
    </message>
    <message id="QX_DEV_MOCKED_TYPE">
        <source>Mocked Type</source>
        <translation>Mocked Type</translation>
    </message>
    <message id="QX_DEV_MOCK_STREAMING_RESPONSE">
        <source>Mock Streaming Response</source>
        <translation>Mock Streaming Response</translation>
    </message>
    <message id="QX_DEV_OK">
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message id="QX_DEV_QUICK_TIMEOUT">
        <source>Quick Timeout</source>
        <translation>Quick Timeout</translation>
    </message>
    <message id="QX_DEV_RESET_ONBOARDING_CONTENT">
        <source>Reset Onboarding Content</source>
        <translation>Reset Onboarding Content</translation>
    </message>
    <message id="QX_DEV_RESPONSE_SERIALIZATION">
        <source>Response Serialization</source>
        <translation>Response Serialization</translation>
    </message>
    <message id="QX_DEV_SHOW_ERRORS">
        <source>Show Errors</source>
        <translation>Show Errors</translation>
    </message>
    <message id="QX_DEV_TYPEMAPPING_API">
        <source>TypeMapping API</source>
        <translation>TypeMapping API</translation>
    </message>
    <message id="QX_DEV_TYPES">
        <source>Types</source>
        <translation>Types</translation>
    </message>
    <message id="QX_DEV_TYPE_MAPPING_FAILURE">
        <source>Type Mapping Failure</source>
        <translation>Type Mapping Failure</translation>
    </message>
    <message id="QX_DICTATION_UNAVAILABLE">
        <source>The microphone or speech recognition is not available.</source>
        <translation>The microphone or speech recognition is not available.</translation>
    </message>
    <message id="QX_DONE">
        <source>Done</source>
        <translation>Done</translation>
    </message>
    <message id="QX_DOWNLOAD_FAILED">
        <source>Download failed</source>
        <translation>Download failed</translation>
    </message>
    <message id="QX_DOWNLOAD_TRANSCRIPT">
        <source>Download Transcript</source>
        <translation>Download Transcript</translation>
    </message>
    <message id="QX_EMAIL_ADDRESS">
        <source>To:</source>
        <translation>To:</translation>
    </message>
    <message id="QX_EMAIL_SUBJECT">
        <source>Subject:</source>
        <translation>Subject:</translation>
    </message>
    <message id="QX_END_CHAT">
        <source>End Chat</source>
        <translation>End Chat</translation>
    </message>
    <message id="QX_END_CHAT_CONFIRM">
        <source>End</source>
        <translation>End</translation>
    </message>
    <message id="QX_END_CHAT_MESSAGE">
        <source>Are you sure you want to end this conversation?</source>
        <translation>Are you sure you want to end this conversation?</translation>
    </message>
    <message id="QX_END_CHAT_TITLE">
        <source>End Chat?</source>
        <translation>End Chat?</translation>
    </message>
    <message id="QX_ERROR_FILE_TOO_LARGE">
        <source>The file is too large to upload.</source>
        <translation>The file is too large to upload.</translation>
    </message>
    <message id="QX_ERROR_GENERIC_SOMETHING">
        <source>Something went wrong.</source>
        <translation>Something went wrong.</translation>
    </message>
    <message id="QX_ERROR_IMAGE_LOAD">
        <source>Unable to load image</source>
        <translation>Unable to load image</translation>
    </message>
    <message id="QX_ERROR_LOAD_RECORD_TEMP">
        <source>We couldn't load this record right now. Try again later.</source>
        <translation>We couldn't load this record right now. Try again later.</translation>
    </message>
    <message id="QX_ERROR_NO_REPLY_DATA">
        <source>No reply data was provided.</source>
        <translation>No reply data was provided.</translation>
    </message>
    <message id="QX_ERROR_REFRESH_TRY_AGAIN">
        <source>Something went wrong. Refresh and try again.</source>
        <translation>Something went wrong. Refresh and try again.</translation>
    </message>
    <message id="QX_ERROR_SSE">
        <source>The connection to the agent was interrupted. Try again.</source>
        <translation>The connection to the agent was interrupted. Try again.</translation>
    </message>
    <message id="QX_ERROR_STREAMING_TIMEOUT">
        <source>The response is taking longer than expected. Try again.</source>
        <translation>The response is taking longer than expected. Try again.</translation>
    </message>
    <message id="QX_ERROR_TESSALY_ACCESS">
        <source>You don't have access to this feature. Contact your admin for help.</source>
        <translation>You don't have access to this feature. Contact your admin for help.</translation>
    </message>
    <message id="QX_ERROR_UNKNOWN_ADMIN">
        <source>Something went wrong. Try again, or contact your admin if the problem continues.</source>
        <translation>Something went wrong. Try again, or contact your admin if the problem continues.</translation>
    </message>
    <message id="QX_ERROR_UNSUPPORTED_REQUEST">
        <source>This request type isn't supported.</source>
        <translation>This request type isn't supported.</translation>
    </message>
    <message id="QX_ESCALATION_AGENT_INFORMATION">
        <source>Agent Information</source>
        <translation>Agent Information</translation>
    </message>
    <message id="QX_ESCALATION_ASSIGNED">
        <source>Agent assigned</source>
        <translation>Agent assigned</translation>
    </message>
    <message id="QX_ESCALATION_ASSIGNED_TO">
        <source>Assigned to %@</source>
        <translation>Assigned to %@</translation>
    </message>
    <message id="QX_ESCALATION_CANCELLED">
        <source>Escalation cancelled</source>
        <translation>Escalation cancelled</translation>
    </message>
    <message id="QX_ESCALATION_CANCEL_REQUEST">
        <source>Cancel Request</source>
        <translation>Cancel Request</translation>
    </message>
    <message id="QX_ESCALATION_COMPLETED">
        <source>Session completed</source>
        <translation>Session completed</translation>
    </message>
    <message id="QX_ESCALATION_CONNECTED">
        <source>Connected to agent</source>
        <translation>Connected to agent</translation>
    </message>
    <message id="QX_ESCALATION_CONNECTED_TO">
        <source>Connected to %@</source>
        <translation>Connected to %@</translation>
    </message>
    <message id="QX_ESCALATION_FAILED">
        <source>Unable to connect to agent</source>
        <translation>Unable to connect to agent</translation>
    </message>
    <message id="QX_ESCALATION_POSITION">
        <source>Position</source>
        <translation>Position</translation>
    </message>
    <message id="QX_ESCALATION_POSITION_COMPACT">
        <source>#%lld</source>
        <translation>#%lld</translation>
    </message>
    <message id="QX_ESCALATION_QUEUED">
        <source>Waiting in queue</source>
        <translation>Waiting in queue</translation>
    </message>
    <message id="QX_ESCALATION_QUEUE_INFORMATION">
        <source>Queue Information</source>
        <translation>Queue Information</translation>
    </message>
    <message id="QX_ESCALATION_REFRESH_STATUS">
        <source>Refresh Status</source>
        <translation>Refresh Status</translation>
    </message>
    <message id="QX_ESCALATION_REQUESTED">
        <source>Requesting human agent...</source>
        <translation>Requesting human agent...</translation>
    </message>
    <message id="QX_ESCALATION_WAIT_TIME">
        <source>Wait Time</source>
        <translation>Wait Time</translation>
    </message>
    <message id="QX_FEEDBACK">
        <source>Feedback</source>
        <translation>Feedback</translation>
    </message>
    <message id="QX_FEEDBACK_BIASED">
        <source>Biased</source>
        <translation>Biased</translation>
    </message>
    <message id="QX_FEEDBACK_ERROR">
        <source>We couldn't send your feedback. Try again.</source>
        <translation>We couldn't send your feedback. Try again.</translation>
    </message>
    <message id="QX_FEEDBACK_INACCURATE">
        <source>Inaccurate</source>
        <translation>Inaccurate</translation>
    </message>
    <message id="QX_FEEDBACK_INAPPROPRIATE">
        <source>Inappropriate</source>
        <translation>Inappropriate</translation>
    </message>
    <message id="QX_FEEDBACK_INCOMPLETE">
        <source>Incomplete</source>
        <translation>Incomplete</translation>
    </message>
    <message id="QX_FEEDBACK_OTHER">
        <source>Other</source>
        <translation>Other</translation>
    </message>
    <message id="QX_FEEDBACK_TEXT_AREA_TITLE">
        <source>Tell us more</source>
        <translation>Tell us more</translation>
    </message>
    <message id="QX_FEEDBACK_THANKS">
        <source>Thanks for your feedback!</source>
        <translation>Thanks for your feedback!</translation>
    </message>
    <message id="QX_FEEDBACK_WHY_NOT_HELPFUL">
        <source>Why wasn't this response helpful?</source>
        <translation>Why wasn't this response helpful?</translation>
    </message>
    <message id="QX_FORM_CHOICE_PLACEHOLDER">
        <source>Select an option</source>
        <translation>Select an option</translation>
    </message>
    <message id="QX_FORM_DATE_ERROR">
        <source>Enter a valid date.</source>
        <translation>Enter a valid date.</translation>
    </message>
    <message id="QX_FORM_DATE_PLACEHOLDER">
        <source>Select a date</source>
        <translation>Select a date</translation>
    </message>
    <message id="QX_FORM_DONE">
        <source>Done</source>
        <translation>Done</translation>
    </message>
    <message id="QX_FORM_EMAIL_ERROR">
        <source>Enter a valid email address.</source>
        <translation>Enter a valid email address.</translation>
    </message>
    <message id="QX_FORM_EMAIL_PLACEHOLDER">
        <source>Enter an email address</source>
        <translation>Enter an email address</translation>
    </message>
    <message id="QX_FORM_MAX_LENGTH_ERROR">
        <source>Enter no more than %d characters.</source>
        <translation>Enter no more than %d characters.</translation>
    </message>
    <message id="QX_FORM_MULTISELECT_SELECTED">
        <source>Selected</source>
        <translation>Selected</translation>
    </message>
    <message id="QX_FORM_MULTISELECT_UNSELECTED">
        <source>Not selected</source>
        <translation>Not selected</translation>
    </message>
    <message id="QX_FORM_NUMBER_ERROR">
        <source>Enter a valid number.</source>
        <translation>Enter a valid number.</translation>
    </message>
    <message id="QX_FORM_NUMBER_PLACEHOLDER">
        <source>Enter a number</source>
        <translation>Enter a number</translation>
    </message>
    <message id="QX_FORM_PHONE_ERROR">
        <source>Enter a valid phone number.</source>
        <translation>Enter a valid phone number.</translation>
    </message>
    <message id="QX_FORM_PHONE_PLACEHOLDER">
        <source>Enter a phone number</source>
        <translation>Enter a phone number</translation>
    </message>
    <message id="QX_FORM_PLACEHOLDER">
        <source>Enter %@</source>
        <translation>Enter %@</translation>
    </message>
    <message id="QX_FORM_REQUIRED_FIELD">
        <source>This field is required.</source>
        <translation>This field is required.</translation>
    </message>
    <message id="QX_FORM_SUBMISSION_ERROR_MESSAGE">
        <source>We couldn't submit the form. Try again.</source>
        <translation>We couldn't submit the form. Try again.</translation>
    </message>
    <message id="QX_FORM_SUBMITTED">
        <source>Your form was submitted.</source>
        <translation>Your form was submitted.</translation>
    </message>
    <message id="QX_FORM_URL_ERROR">
        <source>Enter a valid URL.</source>
        <translation>Enter a valid URL.</translation>
    </message>
    <message id="QX_FORM_URL_PLACEHOLDER">
        <source>Enter a URL</source>
        <translation>Enter a URL</translation>
    </message>
    <message id="QX_FORM_VALIDATION_ERROR">
        <source>Fix the errors in the form and try again.</source>
        <translation>Fix the errors in the form and try again.</translation>
    </message>
    <message id="QX_GOT_IT">
        <source>Got It</source>
        <translation>Got It</translation>
    </message>
    <message id="QX_GO_TO_SETTINGS">
        <source>Go to Settings</source>
        <translation>Go to Settings</translation>
    </message>
    <message id="QX_IMAGE">
        <source>Image</source>
        <translation>Image</translation>
    </message>
    <message id="QX_IMAGE_BADGE">
        <source>IMAGE</source>
        <translation>IMAGE</translation>
    </message>
    <message id="QX_IMAGE_VIEWER_TITLE">
        <source>Image</source>
        <translation>Image</translation>
    </message>
    <message id="QX_IS_TYPING">
        <source>%@ is typing</source>
        <translation>%@ is typing</translation>
    </message>
    <message id="QX_LOADING">
        <source>Loading...</source>
        <translation>Loading...</translation>
    </message>
    <message id="QX_MESSAGE_DELIVERED">
        <source>Delivered</source>
        <translation>Delivered</translation>
    </message>
    <message id="QX_MESSAGE_READ">
        <source>Read</source>
        <translation>Read</translation>
    </message>
    <message id="QX_MICROPHONE_UNAVAILABLE">
        <source>No microphone is available. Connect a microphone and try again.</source>
        <translation>No microphone is available. Connect a microphone and try again.</translation>
    </message>
    <message id="QX_NAVIGATE">
        <source>Go</source>
        <translation>Go</translation>
    </message>
    <message id="QX_NETWORK_ERROR_MESSAGE">
        <source>A network error was detected. Please check your internet connection then try again.</source>
        <translation>A network error was detected. Please check your internet connection then try again.</translation>
    </message>
    <message id="QX_NETWORK_ERROR_TITLE">
        <source>Network Error</source>
        <translation>Network Error</translation>
    </message>
    <message id="QX_NO">
        <source>No</source>
        <translation>No</translation>
    </message>
    <message id="QX_OKAY">
        <source>Okay</source>
        <translation>Okay</translation>
    </message>
    <message id="QX_ONBOARDING_GOT_IT">
        <source>Got it</source>
        <translation>Got it</translation>
    </message>
    <message id="QX_ONBOARDING_SUMMARY_INTRO">
        <source>Orivex is an AI assistant that helps you get work done by answering questions and taking actions for you.</source>
        <translation>Orivex is an AI assistant that helps you get work done by answering questions and taking actions for you.</translation>
    </message>
    <message id="QX_ONBOARDING_SUMMARY_REVIEW">
        <source>AI can make mistakes. Review responses for accuracy before you act on them.</source>
        <translation>AI can make mistakes. Review responses for accuracy before you act on them.</translation>
    </message>
    <message id="QX_ORIVEX">
        <source>Orivex</source>
        <translation>Orivex</translation>
    </message>
    <message id="QX_PARTICIPANT_AGENT">
        <source>Agent</source>
        <translation>Agent</translation>
    </message>
    <message id="QX_PARTICIPANT_BOT">
        <source>Bot</source>
        <translation>Bot</translation>
    </message>
    <message id="QX_PARTICIPANT_JOINED">
        <source>%@ has joined.</source>
        <translation>%@ has joined.</translation>
    </message>
    <message id="QX_PARTICIPANT_LEFT">
        <source>%@ has left.</source>
        <translation>%@ has left.</translation>
    </message>
    <message id="QX_PARTICIPANT_ROUTER">
        <source>Router</source>
        <translation>Router</translation>
    </message>
    <message id="QX_PARTICIPANT_SUPERVISOR">
        <source>Supervisor</source>
        <translation>Supervisor</translation>
    </message>
    <message id="QX_PARTICIPANT_SUPPORT_AGENT">
        <source>Support Agent</source>
        <translation>Support Agent</translation>
    </message>
    <message id="QX_PARTICIPANT_SYSTEM">
        <source>System</source>
        <translation>System</translation>
    </message>
    <message id="QX_PARTICIPANT_USER">
        <source>User</source>
        <translation>User</translation>
    </message>
    <message id="QX_PDF_DOCUMENT">
        <source>PDF Document</source>
        <translation>PDF Document</translation>
    </message>
    <message id="QX_PDF_TITLE">
        <source>PDF</source>
        <translation>PDF</translation>
    </message>
    <message id="QX_PDF_VIEWER_TITLE">
        <source>Document</source>
        <translation>Document</translation>
    </message>
    <message id="QX_PEOPLE_ARE_TYPING">
        <source>%lld people are typing</source>
        <translation>%lld people are typing</translation>
    </message>
    <message id="QX_PREVIEW_UNAVAILABLE">
        <source>Preview Unavailable</source>
        <translation>Preview Unavailable</translation>
    </message>
    <message id="QX_PREVIEW_UNSUPPORTED_MESSAGE">
        <source>This file type is not supported for preview</source>
        <translation>This file type is not supported for preview</translation>
    </message>
    <message id="QX_PRE_CHAT_FORM_MESSAGE">
        <source>Tell us a little about yourself before we start.</source>
        <translation>Tell us a little about yourself before we start.</translation>
    </message>
    <message id="QX_PRE_CHAT_FORM_TITLE">
        <source>Before We Start</source>
        <translation>Before We Start</translation>
    </message>
    <message id="QX_PROCESSING_ANALYZING">
        <source>Analyzing your request...</source>
        <translation>Analyzing your request...</translation>
    </message>
    <message id="QX_PROCESSING_FINISHING">
        <source>Finishing up...</source>
        <translation>Finishing up...</translation>
    </message>
    <message id="QX_PROCESSING_NEXT_STEPS">
        <source>Figuring out the next steps...</source>
        <translation>Figuring out the next steps...</translation>
    </message>
    <message id="QX_PROCESSING_WORKING">
        <source>Working on it...</source>
        <translation>Working on it...</translation>
    </message>
    <message id="QX_RECOMMENDED_ACTIONS">
        <source>Recommended Actions</source>
        <translation>Recommended Actions</translation>
    </message>
    <message id="QX_REFRESH">
        <source>Refresh</source>
        <translation>Refresh</translation>
    </message>
    <message id="QX_REMOVE">
        <source>Remove</source>
        <translation>Remove</translation>
    </message>
    <message id="QX_RESPONSE_CARD_WAITING">
        <source>Waiting for response...</source>
        <translation>Waiting for response...</translation>
    </message>
    <message id="QX_SECURE_FORM_TITLE">
        <source>Secure Form</source>
        <translation>Secure Form</translation>
    </message>
    <message id="QX_SELECT_AGENT">
        <source>Select an Agent</source>
        <translation>Select an Agent</translation>
    </message>
    <message id="QX_SETTINGS">
        <source>Settings</source>
        <translation>Settings</translation>
    </message>
    <message id="QX_SETTINGS_MICROPHONE">
        <source>Microphone access is turned off. To use voice input, allow microphone access in Settings.</source>
        <translation>Microphone access is turned off. To use voice input, allow microphone access in Settings.</translation>
    </message>
    <message id="QX_SETTINGS_SIRI">
        <source>Speech recognition is unavailable. Turn on Siri and Dictation in Settings to use voice input.</source>
        <translation>Speech recognition is unavailable. Turn on Siri and Dictation in Settings to use voice input.</translation>
    </message>
    <message id="QX_SETTINGS_SPEECH_RECOGNITION">
        <source>Speech recognition is turned off. To use voice input, allow speech recognition in Settings.</source>
        <translation>Speech recognition is turned off. To use voice input, allow speech recognition in Settings.</translation>
    </message>
    <message id="QX_SHOW_CONVERSATION_OPTIONS">
        <source>Show conversation options</source>
        <translation>Show conversation options</translation>
    </message>
    <message id="QX_SHOW_ESTIMATED_WAIT_TIME">
        <source>Estimated wait time: %@</source>
        <translation>Estimated wait time: %@</translation>
    </message>
    <message id="QX_SHOW_ESTIMATED_WAIT_TIME_LESS_THAN_MINUTE">
        <source>Estimated wait time: less than a minute</source>
        <translation>Estimated wait time: less than a minute</translation>
    </message>
    <message id="QX_SHOW_LESS">
        <source>Show Less</source>
        <translation>Show Less</translation>
    </message>
    <message id="QX_SHOW_MINUTES">
        <source>%@ minutes</source>
        <translation>%@ minutes</translation>
    </message>
    <message id="QX_SHOW_MORE">
        <source>Show More</source>
        <translation>Show More</translation>
    </message>
    <message id="QX_SHOW_NEXT">
        <source>Next</source>
        <translation>Next</translation>
    </message>
    <message id="QX_SHOW_QUEUE_POSITION">
        <source>You're %@ in line.</source>
        <translation>You're %@ in line.</translation>
    </message>
    <message id="QX_SOMEONE_IS_TYPING">
        <source>Someone is typing</source>
        <translation>Someone is typing</translation>
    </message>
    <message id="QX_SPEECH_RECOGNITION_DISABLED">
        <source>Speech recognition is turned off.</source>
        <translation>Speech recognition is turned off.</translation>
    </message>
    <message id="QX_SPEECH_RECOGNIZER_UNAVAILABLE">
        <source>Speech recognition is not available on this device.</source>
        <translation>Speech recognition is not available on this device.</translation>
    </message>
    <message id="QX_STOP_TRANSCRIBING">
        <source>Stop dictation</source>
        <translation>Stop dictation</translation>
    </message>
    <message id="QX_SUBMIT">
        <source>Submit</source>
        <translation>Submit</translation>
    </message>
    <message id="QX_SUBMITTED">
        <source>Submitted</source>
        <translation>Submitted</translation>
    </message>
    <message id="QX_TIME_SELECT">
        <source>Select a time</source>
        <translation>Select a time</translation>
    </message>
    <message id="QX_TOXICITY_HARMFUL_LANGUAGE">
        <source>This response may contain harmful language.</source>
        <translation>This response may contain harmful language.</translation>
    </message>
    <message id="QX_TOXICITY_HEADS_UP">
        <source>Heads up</source>
        <translation>Heads up</translation>
    </message>
    <message id="QX_TOXICITY_OVERVIEW">
        <source>The response may include content that's inaccurate or offensive. Review it with care.</source>
        <translation>The response may include content that's inaccurate or offensive. Review it with care.</translation>
    </message>
    <message id="QX_TRANSCRIPT_UNAVAILABLE">
        <source>The transcript isn't available right now. Try again later.</source>
        <translation>The transcript isn't available right now. Try again later.</translation>
    </message>
    <message id="QX_UPLOAD_FILE">
        <source>Upload File</source>
        <translation>Upload File</translation>
    </message>
    <message id="QX_VIDEO_LOAD_FAILED">
        <source>Failed to load video</source>
        <translation>Failed to load video</translation>
    </message>
    <message id="QX_VIDEO_NO_SOURCE">
        <source>No video source provided</source>
        <translation>No video source provided</translation>
    </message>
    <message id="QX_VIDEO_SETUP_FAILED">
        <source>Failed to setup video player</source>
        <translation>Failed to setup video player</translation>
    </message>
    <message id="QX_VIEW_ALL">
        <source>View All</source>
        <translation>View All</translation>
    </message>
    <message id="QX_VIEW_ATE">
        <source>View All</source>
        <translation>View All</translation>
    </message>
    <message id="QX_VIEW_PRE_CHAT_FORM">
        <source>View Pre-Chat Form</source>
        <translation>View Pre-Chat Form</translation>
    </message>
    <message id="QX_VOICE_ASSISTANT_BUTTON">
        <source>Voice assistant</source>
        <translation>Voice assistant</translation>
    </message>
    <message id="QX_VOICE_ASSISTANT_HINT">
        <source>Double-tap to talk with the assistant</source>
        <translation>Double-tap to talk with the assistant</translation>
    </message>
    <message id="QX_VOICE_CONNECTION_CONNECTED">
        <source>Connected</source>
        <translation>Connected</translation>
    </message>
    <message id="QX_VOICE_CONNECTION_CONNECTING">
        <source>Connecting...</source>
        <translation>Connecting...</translation>
    </message>
    <message id="QX_VOICE_CONNECTION_DISCONNECTED">
        <source>Disconnected</source>
        <translation>Disconnected</translation>
    </message>
    <message id="QX_VOICE_CONNECTION_ERROR">
        <source>Connection error</source>
        <translation>Connection error</translation>
    </message>
    <message id="QX_VOICE_CONNECTION_RECONNECTING">
        <source>Reconnecting...</source>
        <translation>Reconnecting...</translation>
    </message>
    <message id="QX_VOICE_CONNECTION_TAP_TO_RETRY">
        <source>Tap to retry</source>
        <translation>Tap to retry</translation>
    </message>
    <message id="QX_WAIT_LESS_THAN_ONE_MINUTE">
        <source>&lt; 1 min</source>
        <translation>&lt; 1 min</translation>
    </message>
    <message id="QX_WAIT_MINUTES">
        <source>%lld mins</source>
        <translation>%lld mins</translation>
    </message>
    <message id="QX_WAIT_ONE_MINUTE">
        <source>1 min</source>
        <translation>1 min</translation>
    </message>
    <message id="QX_YES">
        <source>Yes</source>
        <translation>Yes</translation>
    </message>
</context>
</TS>
