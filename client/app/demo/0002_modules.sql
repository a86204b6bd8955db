-- Modules the demo desktop can open with "qorvan --module N".
INSERT INTO TSysModule (ModuleID, ModuleName, ModuleType, UnitName) VALUES
  (1, '信息管理', '0', 'TMessageManageAll'),
  (2, '导航', '0', 'TNavigaterForm'),
  (10, '车间看板', '1', 'libworkshopboard.so');
