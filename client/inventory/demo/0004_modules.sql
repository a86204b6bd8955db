-- BOM, MRP and the stock by warehouse in the material menu: the warehouse
-- group keeps them, production browses; the users get their group's.
INSERT INTO TSysModule (ModuleID, ModuleName, ModuleType, UnitName) VALUES
  (314, '分仓库存', '0', 'TStorageSumByWareHouseMaterialUnitForm'),
  (315, '款式BOM', '0', 'TBOMForm'),
  (316, 'MRP运算', '0', 'TMRPForm');
INSERT INTO TSysMenu (MenuCode, MenuCaption, ModuleID, ParentMenuCode, Stopped, MenuCaption1)
SELECT CAST(ModuleID AS VARCHAR(50)), ModuleName, ModuleID, '3', 0, CAST(ModuleID AS VARCHAR(50)) || ' ' || ModuleName
FROM TSysModule WHERE ModuleID BETWEEN 314 AND 316;
INSERT INTO TUserGroupPurview (GroupName, ModuleID, PurviewBrow, PurviewAddNew, PurviewDel, PurviewAlter, PurviewPrint, PurviewCheck)
SELECT g.GroupName, CAST(m.ModuleID AS VARCHAR(50)), 1,
  CASE WHEN g.GroupName = '仓库' THEN 1 ELSE 0 END, CASE WHEN g.GroupName = '仓库' THEN 1 ELSE 0 END,
  CASE WHEN g.GroupName = '仓库' THEN 1 ELSE 0 END, CASE WHEN g.GroupName = '仓库' THEN 1 ELSE 0 END,
  CASE WHEN g.GroupName = '仓库' THEN 1 ELSE 0 END
FROM TUserGroup g CROSS JOIN TSysModule m WHERE g.GroupName IN ('仓库', '生产') AND m.ModuleID BETWEEN 314 AND 316;
INSERT INTO TSysUserPurview (UserCode, ModuleID, PurviewBrow, PurviewAddNew, PurviewDel, PurviewAlter, PurviewPrint, PurviewCheck)
SELECT u.UserCode, g.ModuleID, g.PurviewBrow, g.PurviewAddNew, g.PurviewDel, g.PurviewAlter, g.PurviewPrint, g.PurviewCheck
FROM TSysUser u JOIN TUserGroupPurview g ON u.UserGroup = g.GroupName || '@'
WHERE g.ModuleID IN ('314', '315', '316');
