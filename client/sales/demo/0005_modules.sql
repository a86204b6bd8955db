-- Invoices and packing lists in the sales menu, the two account books in
-- the finance menu; the finance group has every right on them, production
-- keeps the packing lists as well. The users get their group's.
INSERT INTO TSysModule (ModuleID, ModuleName, ModuleType, UnitName) VALUES
  (403, '销售发票', '0', 'TInvoiceForm'),
  (404, '装箱单', '0', 'TPackingForm'),
  (803, '应收款帐薄', '0', 'TReceivableSumForm'),
  (804, '应付款帐薄', '0', 'TPayableSumForm');
INSERT INTO TSysMenu (MenuCode, MenuCaption, ModuleID, ParentMenuCode, Stopped, MenuCaption1)
SELECT CAST(ModuleID AS VARCHAR(50)), ModuleName, ModuleID, CASE WHEN ModuleID < 800 THEN '4' ELSE '8' END, 0,
  CAST(ModuleID AS VARCHAR(50)) || ' ' || ModuleName
FROM TSysModule WHERE ModuleID IN (403, 404, 803, 804);
INSERT INTO TUserGroupPurview (GroupName, ModuleID, PurviewBrow, PurviewAddNew, PurviewDel, PurviewAlter, PurviewPrint, PurviewCheck)
SELECT g.GroupName, CAST(m.ModuleID AS VARCHAR(50)), 1, 1, 1, 1, 1, 1
FROM TUserGroup g CROSS JOIN TSysModule m
WHERE (g.GroupName = '财务' AND m.ModuleID IN (403, 404, 803, 804)) OR (g.GroupName = '生产' AND m.ModuleID = 404);
INSERT INTO TSysUserPurview (UserCode, ModuleID, PurviewBrow, PurviewAddNew, PurviewDel, PurviewAlter, PurviewPrint, PurviewCheck)
SELECT u.UserCode, g.ModuleID, g.PurviewBrow, g.PurviewAddNew, g.PurviewDel, g.PurviewAlter, g.PurviewPrint, g.PurviewCheck
FROM TSysUser u JOIN TUserGroupPurview g ON u.UserGroup = g.GroupName || '@'
WHERE g.ModuleID IN ('403', '404', '803', '804');
