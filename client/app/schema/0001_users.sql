-- The log-in history (the users' table belongs to the administration).
CREATE TABLE TSysOperationLog (
  LogId {{IDENTITY}},
  UserCode VARCHAR(20) NOT NULL,
  LandTime {{DATETIME}} NOT NULL,
  ExitTime {{DATETIME}}
);
CREATE INDEX IX_TSysOperationLog_User ON TSysOperationLog (UserCode, LandTime);
