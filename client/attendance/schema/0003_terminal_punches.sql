-- A punch read from a terminal keeps the card number it came with.
-- Terminal, card and time name one record: a batch read again after its
-- confirmation was lost is not stored twice. Hand-typed punches have no
-- terminal and no card, and NULLs never collide.
ALTER TABLE TAtdOriginalData ADD CardNo VARCHAR(20);
CREATE UNIQUE INDEX IX_TAtdOriginalData_Record ON TAtdOriginalData (DeviceCode, CardNo, OriginalTime);
